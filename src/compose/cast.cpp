// The cast of a line: the draws that give a phrase a new noun or a quality,
// and the choice of a verb that fits the two phrases (docs/design.md).

#include <algorithm>

#include "compose/compose.h"
#include "poet/fitting.h"
#include "support/random.h"

namespace {

// Recomputes the slot's genders and types from its noun and quality.
void refresh_slot(PhraseSlot* slot) {
  const PhraseEntry* source = slot->quality != nullptr ? slot->quality : slot->noun;
  slot->noun_gender = slot->noun->gender;
  slot->pronoun_gender = source->gender;
  slot->type_indices = source->type_indices;
  slot->type_count = source->type_count;
}

// Gives the slot noun `i` and no quality.
void set_noun(const PoetData* poet, PhraseSlot* slot, int32_t i) {
  slot->noun_index = i;
  slot->noun = &poet->nouns[i];
  slot->quality = nullptr;
  slot->forms = poet->noun_forms != nullptr ? &poet->noun_forms[i] : nullptr;
  slot->noun_forms = slot->forms;
  refresh_slot(slot);
}

// The pairs' verb lists are gathered on the stack, up to this many: only odd
// vocabularies (a line of dozens of slashes) form more pairs, and for them
// the walk over every verb, the plain way, serves.
constexpr int32_t most_looked_up_pairs = 64;

bool carries(const PhraseSlot& slot, int32_t type) {
  return std::find(slot.type_indices, slot.type_indices + slot.type_count, type) != slot.type_indices + slot.type_count;
}

bool fits(const VerbEntry& verb, const PhraseSlot& subject, const PhraseSlot& object) {
  return carries(subject, verb.subject_type) && carries(object, verb.object_type);
}

int32_t count_by_walk(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object) {
  int32_t count = 0;
  for (int32_t i = 0; i < poet->verb_count; ++i) count += fits(poet->verbs[i], subject, object);
  return count;
}

// REQUIRES: 1 <= n <= count_by_walk.
int32_t nth_by_walk(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object, int32_t n) {
  int32_t i = 0;
  while (!fits(poet->verbs[i], subject, object) || --n > 0) ++i;
  return i;
}

// The ascending verb lists of every pair of types the two phrases form. A
// phrase's types are distinct, so the lists never share a verb.
struct FittingLists {
  int32_t list_count = 0;
  int32_t total = 0;
  const int32_t* lists[most_looked_up_pairs];
  int32_t sizes[most_looked_up_pairs];
};

// Always inline: out of line, as its two callers would leave it, an exact
// poem costs 8 instructions a line more (callgrind, poet.txt).
[[gnu::always_inline]] inline FittingLists fitting_lists(const PoetData* poet, const PhraseSlot& subject,
                                                         const PhraseSlot& object) {
  FittingLists found;
  for (int32_t s = 0; s < subject.type_count; ++s)
    for (int32_t o = 0; o < object.type_count; ++o) {
      if (!pair_has_verbs(poet->verb_index, subject.type_indices[s], object.type_indices[o])) continue;
      const VerbPair* pair = find_verb_pair(poet->verb_index, subject.type_indices[s], object.type_indices[o]);
      found.lists[found.list_count] = poet->verb_index.verbs + pair->first;
      found.sizes[found.list_count++] = pair->count;
      found.total += pair->count;
    }
  return found;
}

// The n-th smallest of the listed verbs: of one list, its n-th (without this
// lookup, 9% more instructions a line on examples/poet.txt, where most
// phrases form one pair with verbs). Of more, while n > 1, each round looks
// (n - 1) / lists verbs ahead in every list (or to its end) and drops the
// verbs up to the smallest of those: fewer than n verbs are at most that one,
// so none of them is the answer. Each round drops at least a share of n, so
// the rounds are about lists x log n (a merge of one verb at a time takes 5
// times the instructions a line on the dense vocabulary of scale 100).
// Always inline: called out of line, as its two callers would leave it, an
// exact line costs 12 instructions more (callgrind, poet.txt).
// REQUIRES: 1 <= n <= found.total.
[[gnu::always_inline]] inline int32_t nth_listed_verb(const FittingLists& found, int32_t n) {
  if (found.list_count == 1) return found.lists[0][n - 1];
  const int32_t* next[most_looked_up_pairs];
  const int32_t* end[most_looked_up_pairs];
  int32_t lists = found.list_count;
  for (int32_t k = 0; k < lists; ++k) {
    next[k] = found.lists[k];
    end[k] = found.lists[k] + found.sizes[k];
  }
  for (;;) {
    int32_t step = std::max(1, (n - 1) / lists);
    int32_t best = 0;
    int32_t best_taken = 0;
    int32_t best_verb = INT32_MAX;
    for (int32_t k = 0; k < lists; ++k) {
      auto taken = static_cast<int32_t>(std::min<ptrdiff_t>(step, end[k] - next[k]));
      int32_t verb = next[k][taken - 1];
      if (verb < best_verb) {
        best = k;
        best_taken = taken;
        best_verb = verb;
      }
    }
    if (n == 1) return best_verb;  // step is 1: the smallest first verb
    next[best] += best_taken;
    n -= best_taken;
    if (next[best] == end[best]) {  // an emptied list leaves the search
      --lists;
      next[best] = next[lists];
      end[best] = end[lists];
    }
  }
}

// draw_new_nouns, inline in choose_verb, where most of its calls are: the
// pairs drawn until one fits. The slots are set once the pair is found,
// which draws exactly as pick_noun would at each step.
inline int32_t draw_nouns(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random) {
  int32_t s, o;
  int32_t pairs = 0;
  int32_t nouns = poet->noun_count;
  for (;;) {
    int32_t first, second;
    random_next_two(random, &first, &second);
    ++pairs;
    s = first % nouns;
    o = second % nouns;
    if (nouns_fit(*poet, s, o)) break;
  }
  set_noun(poet, subject, s);
  set_noun(poet, object, o);
  return pairs;
}

// Whether some verb fits the two phrases. Two nouns without qualities are
// asked of their types of each role, as the draws ask them (1% fewer
// instructions a line on examples/poet.txt); inline in choose_verb, where
// every line asks it (a call costs 4% more a line).
inline bool fits_phrases(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object) {
  if (subject.quality == nullptr && object.quality == nullptr)
    return nouns_fit(*poet, subject.noun_index, object.noun_index);
  return any_verb_fits(poet->verb_index, subject.type_indices, subject.type_count, object.type_indices,
                       object.type_count);
}

// The n-th fitting verb for a draw of n below the count of those that fit
// the two phrases, for choose_verb and choose_fitting_verb. REQUIRES: some
// verb fits them. Always inline, so that an exact line's choose_verb pays no
// call for it.
[[gnu::always_inline]] inline VerbChoice choose_among_fitting(const PoetData* poet, PhraseSlot* subject,
                                                              PhraseSlot* object, Random* random) {
  int32_t count;
  int32_t chosen;
  if (static_cast<int64_t>(subject->type_count) * object->type_count > most_looked_up_pairs) {
    count = count_by_walk(poet, *subject, *object);
    chosen = nth_by_walk(poet, *subject, *object, random_below(random, count) + 1);
  } else {
    FittingLists found = fitting_lists(poet, *subject, *object);
    count = found.total;
    chosen = nth_listed_verb(found, random_below(random, count) + 1);
  }
  return VerbChoice{&poet->verbs[chosen], count};
}

}  // namespace

void pick_noun(const PoetData* poet, PhraseSlot* slot, Random* random) {
  set_noun(poet, slot, random_below(random, poet->noun_count));
}

void pick_quality(const PoetData* poet, PhraseSlot* slot, Random* random) {
  const PhraseEntry* noun = slot->noun;
  const TypeEntry& type = poet->types[noun->type_indices[random_below(random, noun->type_count)]];
  if (type.quality_count == 0) return;
  int32_t q = random_below(random, type.quality_count);
  slot->quality = &type.qualities[q];
  slot->forms = type.quality_forms != nullptr ? &type.quality_forms[q] : nullptr;
  refresh_slot(slot);
}

bool phrases_fit(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object) {
  return fits_phrases(poet, subject, object);
}

int32_t draw_new_nouns(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random) {
  return draw_nouns(poet, subject, object, random);
}

VerbChoice choose_verb(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random) {
  if (!fits_phrases(poet, *subject, *object)) draw_nouns(poet, subject, object, random);
  return choose_among_fitting(poet, subject, object, random);
}

VerbChoice choose_fitting_verb(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random) {
  return choose_among_fitting(poet, subject, object, random);
}

int32_t fitting_verbs(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object, int32_t* out,
                      int32_t room) {
  int32_t count = 0;
  if (static_cast<int64_t>(subject.type_count) * object.type_count > most_looked_up_pairs) {
    for (int32_t i = 0; i < poet->verb_count && count < room; ++i)
      if (fits(poet->verbs[i], subject, object)) out[count++] = i;
    return count;
  }
  // The pairs' lists share no verb: together, sorted, they are the fitting
  // verbs in file order.
  FittingLists found = fitting_lists(poet, subject, object);
  for (int32_t k = 0; k < found.list_count; ++k)
    for (int32_t j = 0; j < found.sizes[k] && count < room; ++j) out[count++] = found.lists[k][j];
  std::sort(out, out + count);
  return count;
}

void place_noun(const PoetData* poet, PhraseSlot* slot, int32_t noun) { set_noun(poet, slot, noun); }

void place_quality(const PoetData* poet, PhraseSlot* slot, int32_t type, int32_t quality) {
  const TypeEntry& entry = poet->types[type];
  slot->quality = &entry.qualities[quality];
  slot->forms = entry.quality_forms != nullptr ? &entry.quality_forms[quality] : nullptr;
  refresh_slot(slot);
}
