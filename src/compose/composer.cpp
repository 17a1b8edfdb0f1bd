// The line composer: follows a subject and an object phrase from line to line,
// choosing a fitting verb, filling its placeholders and changing the cast.

#include <algorithm>
#include <cstring>
#include <utility>

#include "compose/compose.h"
#include "driver/driver.h"
#include "support/support.h"

namespace {

// The longest possessive form, "their".
constexpr int64_t longest_possessive = 5;

// Phrases that form more pairs of types than this are matched by walking the verbs.
constexpr int32_t most_looked_up_pairs = 64;

// More fitting verbs than this, over two lists or more, are first sought by
// interpolation.
constexpr int32_t interpolated_verbs = 64;

// Vocabularies with fewer nouns stay in the cache, where foretelling the
// change step costs more than it saves.
constexpr int32_t foretold_nouns = 8192;

// Verb lists up to this length are fetched into the cache as soon as they are found.
constexpr int32_t prefetched_verbs = 64;

bool carries(const PhraseSlot& slot, int32_t type) {
  return std::find(slot.type_indices, slot.type_indices + slot.type_count, type) != slot.type_indices + slot.type_count;
}

bool fits(const VerbEntry& verb, const PhraseSlot& subject, const PhraseSlot& object) {
  return carries(subject, verb.subject_type) && carries(object, verb.object_type);
}

bool few_pairs(const PhraseSlot& subject, const PhraseSlot& object) {
  return static_cast<int64_t>(subject.type_count) * object.type_count <= most_looked_up_pairs;
}

// The ascending verb lists of every pair of types the two phrases form. A
// phrase's types are distinct, so the lists never share a verb.
struct FittingLists {
  int32_t list_count = 0;
  int32_t total = 0;
  const int32_t* lists[most_looked_up_pairs];
  int32_t sizes[most_looked_up_pairs];
  int32_t verb_count = 0;  // every listed verb is below it
};

FittingLists fitting_lists(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object) {
  FittingLists found;
  found.verb_count = poet->verb_count;
  for (int32_t s = 0; s < subject.type_count; ++s)
    for (int32_t o = 0; o < object.type_count; ++o) {
      const VerbPair* pair = find_verb_pair(poet, subject.type_indices[s], object.type_indices[o]);
      if (pair == nullptr) continue;
      const int32_t* list = poet->verb_index.verbs + pair->first;
      // The search for the chosen verb visits most of a short list: ask for
      // all of it now, so that its cache misses overlap.
      if (pair->count <= prefetched_verbs)
        for (int32_t i = 0; i < pair->count; i += 16) __builtin_prefetch(list + i);
      found.lists[found.list_count] = list;
      found.sizes[found.list_count++] = pair->count;
      found.total += pair->count;
    }
  return found;
}

// The n-th smallest of the listed verbs, which are disjoint ascending lists.
// While n > 1, each round looks `step` = (n - 1) / lists verbs ahead in every
// list (or to its end) and drops the verbs up to the smallest of those: fewer
// than n verbs are at most that one, so none of them is the answer.
int32_t dropped_nth_verb(const FittingLists& found, int32_t n) {
  if (found.list_count == 1) return found.lists[0][n - 1];
  const int32_t* next[most_looked_up_pairs];
  const int32_t* end[most_looked_up_pairs];
  int32_t lists = 0;
  for (int32_t k = 0; k < found.list_count; ++k) {
    next[lists] = found.lists[k];
    end[lists] = found.lists[k] + found.sizes[k];
    lists += found.sizes[k] > 0;
  }
  for (;;) {
    int32_t step = std::max(1, (n - 1) / lists);
    int32_t best = 0;
    int32_t best_taken = 0;
    int32_t best_verb = INT32_MAX;
    for (int32_t k = 0; k < lists; ++k) {
      int32_t taken = static_cast<int32_t>(std::min<ptrdiff_t>(step, end[k] - next[k]));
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
    if (next[best] == end[best]) {
      --lists;
      next[best] = next[lists];
      end[best] = end[lists];
    }
  }
}

// The number of verbs at most `value` in the ascending list of `size` verbs,
// searched outwards from position `hint`: galloping, then halving.
int32_t count_at_most(const int32_t* list, int32_t size, int32_t value, int32_t hint) {
  hint = std::clamp(hint, 0, size);
  if (hint < size && list[hint] <= value) {
    int32_t low = hint + 1;  // list[low - 1] <= value
    int32_t bound = 1;
    while (low + bound - 1 < size && list[low + bound - 1] <= value) {
      low += bound;
      bound *= 2;
    }
    return static_cast<int32_t>(std::upper_bound(list + low, list + std::min(low + bound - 1, size), value) - list);
  }
  int32_t high = hint;  // high == size, or list[high] > value
  int32_t bound = 1;
  while (high - bound >= 0 && list[high - bound] > value) {
    high -= bound;
    bound *= 2;
  }
  int32_t low = std::max(0, high - bound + 1);
  return static_cast<int32_t>(std::upper_bound(list + low, list + high, value) - list);
}

// The n-th smallest of the listed verbs, found by guessing its value as if the
// verbs were spread evenly over all verb indices, counting the verbs up to the
// guess in every list, guessing once more from that count, and stepping verb
// by verb from the last guess to the answer. Returns -1 when the answer lies
// more than `farthest_step` verbs from the guess.
int32_t interpolated_nth_verb(const FittingLists& found, int32_t n) {
  constexpr int32_t farthest_step = 64;
  const int32_t lists = found.list_count;
  const int64_t span = found.verb_count;
  int64_t value = span * (2 * int64_t{n} - 1) / (2 * int64_t{found.total});
  int32_t counted[most_looked_up_pairs];
  for (int32_t k = 0; k < lists; ++k) {
    counted[k] = static_cast<int32_t>(value * found.sizes[k] / span);
    __builtin_prefetch(found.lists[k] + counted[k]);
  }
  int32_t rank = 0;
  for (int32_t round = 0;; ++round) {
    rank = 0;
    for (int32_t k = 0; k < lists; ++k) {
      counted[k] = count_at_most(found.lists[k], found.sizes[k], static_cast<int32_t>(value), counted[k]);
      rank += counted[k];
    }
    if (round == 1 || std::abs(rank - n) <= 8) break;
    value = std::clamp<int64_t>(value + (n - rank) * span / found.total, 0, span - 1);
  }
  if (std::abs(rank - n) > farthest_step) return -1;
  // Step forward to the n-th verb, or back until the rank-th is the n-th.
  for (; rank < n; ++rank) {
    int32_t best = -1;
    for (int32_t k = 0; k < lists; ++k)
      if (counted[k] < found.sizes[k] && (best < 0 || found.lists[k][counted[k]] < found.lists[best][counted[best]]))
        best = k;
    ++counted[best];
  }
  for (;;) {
    int32_t best = -1;
    for (int32_t k = 0; k < lists; ++k)
      if (counted[k] > 0 && (best < 0 || found.lists[k][counted[k] - 1] > found.lists[best][counted[best] - 1]))
        best = k;
    if (rank == n) return found.lists[best][counted[best] - 1];
    --counted[best];
    --rank;
  }
}

// The n-th smallest of the listed verbs.
int32_t nth_listed_verb(const FittingLists& found, int32_t n) {
  if (found.total > interpolated_verbs && found.list_count > 1) {
    int32_t v = interpolated_nth_verb(found, n);
    if (v >= 0) return v;
  }
  return dropped_nth_verb(found, n);
}

// The entry that the change step after this line will give a phrase, found
// from the generator's coming draws without taking them; null for none. The
// composer asks the cache for it early, so that its misses overlap the line.
const NounEntry* coming_entry(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object) {
  if (poet->noun_count < foretold_nouns) return nullptr;
  uint32_t state = random_state;
  auto peek = [&state](int32_t n) {
    state = random_successor(state);
    return static_cast<int32_t>(state) % n;
  };
  if (peek(100) <= 32) state = random_successor(state);  // the exclamation's draws
  int32_t change = peek(100);
  if (change < 30) return &poet->nouns[peek(poet->noun_count)];
  if (change >= 60) return nullptr;
  const NounEntry* noun = (change < 45 ? object : subject).noun;
  if (noun->type_count == 0) return nullptr;
  const TypeEntry& type = poet->types[noun->type_indices[peek(noun->type_count)]];
  if (type.quality_count == 0) return nullptr;
  return &type.qualities[peek(type.quality_count)];
}

// Returns a random fitting verb, drawing new nouns while none fits; the verb
// lists of the phrases are gathered once for the count and the choice. The
// verb is only asked of the cache: its template is read a little later.
// `coming` receives the entry that the change step after the line will pick.
const VerbEntry* choose_verb(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object,
                             const NounEntry** coming) {
  for (;; pick_noun(poet, subject), pick_noun(poet, object)) {
    bool walk = !few_pairs(*subject, *object);
    FittingLists found;
    int32_t count = walk ? count_fitting_verbs_by_walk(poet, *subject, *object)
                         : (found = fitting_lists(poet, *subject, *object)).total;
    if (count == 0) continue;
    int32_t n = random_below(count) + 1;
    *coming = coming_entry(poet, *subject, *object);
    __builtin_prefetch(*coming);
    int32_t v = walk ? nth_fitting_verb_by_walk(poet, *subject, *object, n) : nth_listed_verb(found, n);
    __builtin_prefetch(&poet->verbs[v]);
    return &poet->verbs[v];
  }
}

char* append(char* out, const char* text) {
  size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

// The phrase buffers hold longest_phrase + 1 bytes, so every form fits.
void write_phrase(PhraseSlot* slot, const PhraseSlot& previous, PronounRow same_row) {
  char* out = slot->phrase;
  if (slot->noun_index == previous.noun_index && slot->quality == previous.quality) {
    out = append(out, pronoun(same_row, slot->pronoun_gender));
  } else if (slot->quality != nullptr) {
    out = append(out, pronoun(pronoun_possessive, slot->noun_gender));
    *out++ = ' ';
    out = append(out, slot->quality->text);
  } else {
    out = append(out, slot->noun->text);
  }
  *out = '\0';
}

// Writes one finished line at `line`; false when it would need more than `room` bytes.
bool write_line(char* line, size_t room, const char* exclamation, const char* template_text, const PhraseSlot& subject,
                const PhraseSlot& object) {
  size_t needed = std::strlen(template_text) + 3;
  if (exclamation != nullptr) needed += std::strlen(exclamation) + 1;
  if (needed > room) return false;
  char* out = line;
  if (exclamation != nullptr) {
    out = append(out, exclamation);
    *out++ = ' ';
  }
  out = append(out, template_text);
  std::memcpy(out, ",\n", 3);

  const std::pair<const char*, const char*> replacements[] = {
      {"*sub", subject.phrase},
      {"*psub", pronoun(pronoun_possessive, subject.pronoun_gender)},
      {"*ref", pronoun(pronoun_reflexive, subject.pronoun_gender)},
      {"*obj", object.phrase},
      {"*pobj", pronoun(pronoun_possessive, object.pronoun_gender)},
  };
  for (const auto& [placeholder, replacement] : replacements)
    if (!replace_placeholder(placeholder, replacement, line, room)) return false;
  if (line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 32);
  return wrap_lines(line, room);
}

// After each line: a new noun or quality for one phrase, an exchange, or nothing.
void change_cast(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object) {
  int32_t change = random_below(100);
  if (change < 15)
    pick_noun(poet, object);
  else if (change < 30)
    pick_noun(poet, subject);
  else if (change < 45)
    pick_quality(poet, object);
  else if (change < 60)
    pick_quality(poet, subject);
  else if (change < 80)
    std::swap(*subject, *object);
}

}  // namespace

int32_t random_below(int32_t n) { return random_next() % n; }

int32_t count_fitting_verbs(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object) {
  if (!few_pairs(subject, object)) return count_fitting_verbs_by_walk(poet, subject, object);
  return fitting_lists(poet, subject, object).total;
}

int32_t nth_fitting_verb(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object, int32_t n) {
  if (!few_pairs(subject, object)) return nth_fitting_verb_by_walk(poet, subject, object, n);
  return nth_listed_verb(fitting_lists(poet, subject, object), n);
}

int32_t count_fitting_verbs_by_walk(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object) {
  int32_t count = 0;
  for (int32_t i = 0; i < poet->verb_count; ++i) count += fits(poet->verbs[i], subject, object);
  return count;
}

int32_t nth_fitting_verb_by_walk(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object, int32_t n) {
  int32_t i = 0;
  while (!fits(poet->verbs[i], subject, object) || --n > 0) ++i;
  return i;
}

void refresh_slot(PhraseSlot* slot) {
  const NounEntry* source = slot->quality != nullptr ? slot->quality : slot->noun;
  slot->noun_gender = slot->noun->gender;
  slot->pronoun_gender = source->gender;
  slot->type_indices = source->type_indices;
  slot->type_count = source->type_count;
}

void pick_noun(const PoetData* poet, PhraseSlot* slot) {
  int32_t i = random_below(poet->noun_count);
  slot->noun_index = i;
  slot->noun = &poet->nouns[i];
  slot->quality = nullptr;
  refresh_slot(slot);
}

void pick_quality(const PoetData* poet, PhraseSlot* slot) {
  const NounEntry* noun = slot->noun;
  if (noun->type_count == 0) quit_program("Strangely this noun had no types\n");
  const TypeEntry& type = poet->types[noun->type_indices[random_below(noun->type_count)]];
  if (type.quality_count == 0) return;
  slot->quality = &type.qualities[random_below(type.quality_count)];
  refresh_slot(slot);
}

void compose_poem(char* poem_buffer, const PoetData* poet) {
  PhraseSlot subject{};
  PhraseSlot object{};
  subject.phrase = subject_buffer;
  object.phrase = object_buffer;
  pick_noun(poet, &subject);
  pick_noun(poet, &object);
  PhraseSlot previous_subject{};
  PhraseSlot previous_object{};
  previous_subject.noun_index = -1;
  previous_object.noun_index = -1;

  char* w = poem_buffer;
  char* const end = poem_buffer + poem_buffer_size;
  *w = '\0';
  // The draws of the next line's change step and verb come before this line
  // is written, so that their cache misses overlap the writing; when the line
  // does not fit, the generator is set back to before them.
  const NounEntry* coming = nullptr;
  const VerbEntry* verb = lines_per_poem > 0 ? choose_verb(poet, &subject, &object, &coming) : nullptr;
  for (int32_t line = 0; line < lines_per_poem; ++line) {
    const char* exclamation = nullptr;
    if (random_below(100) <= 32) exclamation = poet->exclamations[random_below(poet->exclamation_count)];
    write_phrase(&object, previous_object, pronoun_object);
    write_phrase(&subject, previous_subject, pronoun_subject);
    if (coming != nullptr) {
      __builtin_prefetch(coming->text);
      __builtin_prefetch(coming->type_indices);
    }
    previous_subject = subject;
    previous_object = object;
    const char* template_text = verb->template_text;
    __builtin_prefetch(template_text);
    uint32_t state_before_change = random_state;
    change_cast(poet, &subject, &object);
    if (line + 1 < lines_per_poem) verb = choose_verb(poet, &subject, &object, &coming);
    if (!write_line(w, static_cast<size_t>(end - w), exclamation, template_text, previous_subject, previous_object)) {
      *w = '\0';  // the line does not fit: the poem ends with the one before
      random_state = state_before_change;
      break;
    }
    w += std::strlen(w);
  }
  if (w != poem_buffer) w[-2] = '.';
}

int64_t longest_phrase(const PoetData* poet) {
  int64_t longest = 0;
  for (int32_t i = 0; i < poet->noun_count; ++i)
    longest = std::max(longest, static_cast<int64_t>(std::strlen(poet->nouns[i].text)));
  for (int32_t t = 0; t < poet->type_count; ++t)
    for (int32_t q = 0; q < poet->types[t].quality_count; ++q)
      longest = std::max(longest,
                         longest_possessive + 1 + static_cast<int64_t>(std::strlen(poet->types[t].qualities[q].text)));
  return longest;
}
