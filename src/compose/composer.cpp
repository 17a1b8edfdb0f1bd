// The line composer: follows a subject and an object phrase from line to line.
// For each line it chooses a fitting verb and an exclamation, writes the
// phrases and the line, then changes the cast for the next line.

#include <algorithm>
#include <cstring>
#include <utility>

#include "compose/compose.h"
#include "support/messages.h"
#include "support/random.h"
#include "support/tracked.h"

namespace {

// The phrase buffers never hold fewer bytes than this.
constexpr int64_t phrase_buffer_minimum = 256;

// The longest possessive form, "their".
constexpr int64_t longest_possessive = 5;

// One line in three, on average, begins with an exclamation; null for none.
const char* choose_exclamation(const PoetData* poet, Random* random) {
  if (random_below(random, 100) > 32) return nullptr;
  return poet->exclamations[random_below(random, poet->exclamation_count)];
}

char* append(char* out, const char* text) {
  size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

// A phrase that is the same as on the line before, in the same role, becomes
// a pronoun of `same_row`; one with a quality reads as the noun's possessive
// form and the quality. The buffers hold every form (phrase_buffer_size).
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

// Writes one finished line at `line`: the exclamation and template with its
// placeholders filled, a capital and the wrapping. Returns false when it would
// need more than `room` bytes.
bool write_line(char* line, size_t room, const char* exclamation, const char* template_text, const PhraseSlot& subject,
                const PhraseSlot& object, int32_t chars_per_line) {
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
  return wrap_lines(line, chars_per_line, room);
}

// After each line: a new noun or quality for one phrase, an exchange, or nothing.
void change_cast(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random) {
  int32_t change = random_below(random, 100);
  if (change < 15)
    pick_noun(poet, object, random);
  else if (change < 30)
    pick_noun(poet, subject, random);
  else if (change < 45)
    pick_quality(poet, object, random);
  else if (change < 60)
    pick_quality(poet, subject, random);
  else if (change < 80)
    std::swap(*subject, *object);
}

}  // namespace

int64_t phrase_buffer_size(const PoetData* poet) {
  int64_t longest = phrase_buffer_minimum - 1;
  for (int32_t i = 0; i < poet->noun_count; ++i)
    longest = std::max(longest, static_cast<int64_t>(std::strlen(poet->nouns[i].text)));
  for (int32_t t = 0; t < poet->type_count; ++t)
    for (int32_t q = 0; q < poet->types[t].quality_count; ++q)
      longest = std::max(longest,
                         longest_possessive + 1 + static_cast<int64_t>(std::strlen(poet->types[t].qualities[q].text)));
  return longest + 1;
}

PhraseBuffers new_phrase_buffers(const PoetData* poet) {
  int64_t size = phrase_buffer_size(poet);
  auto subject = static_cast<char*>(tracked_alloc(size, messages::couldnt_allocate_space_for_subject_string));
  auto object = static_cast<char*>(tracked_alloc(size, messages::couldnt_allocate_space_for_object_string));
  return PhraseBuffers{subject, object};
}

void compose_poem(char* poem_buffer, const PoetData* poet, PhraseBuffers phrases, Random* random,
                  int32_t lines_per_poem, int32_t chars_per_line) {
  PhraseSlot subject{};
  PhraseSlot object{};
  subject.phrase = phrases.subject;
  object.phrase = phrases.object;
  pick_noun(poet, &subject, random);
  pick_noun(poet, &object, random);
  // The first line compares with no noun at all: its phrases are written in full.
  PhraseSlot previous_subject{};
  PhraseSlot previous_object{};
  previous_subject.noun_index = -1;
  previous_object.noun_index = -1;

  char* w = poem_buffer;
  char* const end = poem_buffer + poem_buffer_size;
  *w = '\0';
  for (int32_t line = 0; line < lines_per_poem; ++line) {
    const VerbEntry* verb = choose_verb(poet, &subject, &object, random);
    const char* exclamation = choose_exclamation(poet, random);
    write_phrase(&object, previous_object, pronoun_object);
    write_phrase(&subject, previous_subject, pronoun_subject);
    if (!write_line(w, static_cast<size_t>(end - w), exclamation, verb->template_text, subject, object,
                    chars_per_line)) {
      *w = '\0';  // the line does not fit: the poem ends with the one before
      break;
    }
    w += std::strlen(w);
    previous_subject = subject;
    previous_object = object;
    change_cast(poet, &subject, &object, random);
  }
  if (w != poem_buffer) w[-2] = '.';
}
