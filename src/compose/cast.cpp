// The cast of a line: the draws that give a phrase a new noun or a quality,
// and the choice of a verb that fits the two phrases: the n-th of the verbs
// that fit, in file order. The verb index gives the verbs of each pair of
// types the phrases form; phrases with very many pairs walk over every verb.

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

// The pairs' verb lists are gathered on the stack, up to this many. Nouns
// carry a few types each, so only odd vocabularies (a line of dozens of
// slashes) form more pairs, and for them a walk over the verbs serves.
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

// Draws a new noun for the subject, then one for the object, until some verb
// fits the two; the phrases then have no quality. The slots are set once the
// pair is found, which draws exactly as pick_noun would at each step.
FittingLists fitting_lists(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object) {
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

// The n-th smallest of the listed verbs. While n > 1, each round looks
// (n - 1) / lists verbs ahead in every list (or to its end) and drops the
// verbs up to the smallest of those: fewer than n verbs are at most that one,
// so none of them is the answer. Each round drops at least a share of n, so
// the rounds are about lists x log n. REQUIRES: 1 <= n <= found.total.
int32_t nth_listed_verb(const FittingLists& found, int32_t n) {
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

}  // namespace

bool phrases_fit(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object) {
  return any_verb_fits(poet->verb_index, subject.type_indices, subject.type_count, object.type_indices,
                       object.type_count);
}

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

// The slots are set once the pair is found, which draws exactly as pick_noun
// would at each step.
int32_t draw_new_nouns(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random) {
  int32_t s, o;
  int32_t pairs = 0;
  do {
    s = random_below(random, poet->noun_count);
    o = random_below(random, poet->noun_count);
    ++pairs;
  } while (!nouns_fit(*poet, s, o));
  set_noun(poet, subject, s);
  set_noun(poet, object, o);
  return pairs;
}

VerbChoice choose_verb(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random) {
  if (!phrases_fit(poet, *subject, *object)) draw_new_nouns(poet, subject, object, random);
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
