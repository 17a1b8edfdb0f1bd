// The line composer: follows a subject and an object phrase from line to line.
// For each line it chooses a fitting verb and an exclamation, writes the
// phrases and the line, then changes the cast for the next line.

#include <algorithm>
#include <cstring>

#include "compose/compose.h"
#include "support/messages.h"
#include "support/random.h"
#include "support/session.h"

namespace {

// The phrase buffers never hold fewer bytes than this.
constexpr int64_t phrase_buffer_minimum = 256;

// One line in three, on average, begins with an exclamation; null for none.
const char* choose_exclamation(const PoetData* poet, Random* random) {
  if (random_below(random, 100) > 32) return nullptr;
  return poet->exclamations[random_below(random, poet->exclamation_count)];
}

// The text that stands for a phrase: a pronoun of `same_row` when it is the
// same as on the line before, in the same role; the noun's possessive form
// and the quality, written into the slot's buffer (phrase_buffer_size holds
// every such form); or the noun's own text.
const char* phrase_of(PhraseSlot* slot, const PhraseSlot& previous, PronounRow same_row, size_t* length) {
  if (slot->noun_index == previous.noun_index && slot->quality == previous.quality) {
    *length = pronoun_length(same_row, slot->pronoun_gender);
    return pronoun(same_row, slot->pronoun_gender);
  }
  if (slot->quality == nullptr) {
    *length = std::strlen(slot->noun->text);
    return slot->noun->text;
  }
  char* out = append(slot->phrase, pronoun(pronoun_possessive, slot->noun_gender),
                     pronoun_length(pronoun_possessive, slot->noun_gender));
  *out++ = ' ';
  out = append(out, slot->quality->text, std::strlen(slot->quality->text));
  *out = '\0';
  *length = static_cast<size_t>(out - slot->phrase);
  return slot->phrase;
}

// The phrases are made object first, as the rules have it.
Fillers fillers_of(PhraseSlot* subject, const PhraseSlot& previous_subject, PhraseSlot* object,
                   const PhraseSlot& previous_object) {
  size_t object_length, subject_length;
  const char* object_text = phrase_of(object, previous_object, pronoun_object, &object_length);
  const char* subject_text = phrase_of(subject, previous_subject, pronoun_subject, &subject_length);
  return Fillers{{subject_text, pronoun(pronoun_possessive, subject->pronoun_gender),
                  pronoun(pronoun_reflexive, subject->pronoun_gender), object_text,
                  pronoun(pronoun_possessive, object->pronoun_gender)},
                 {subject_length, pronoun_length(pronoun_possessive, subject->pronoun_gender),
                  pronoun_length(pronoun_reflexive, subject->pronoun_gender), object_length,
                  pronoun_length(pronoun_possessive, object->pronoun_gender)}};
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
  auto longest_possessive = static_cast<int64_t>(longest_pronoun(pronoun_possessive));
  return std::max(phrase_buffer_minimum, longest_possessive + 1 + poet->longest_quality_text + 1);
}

PhraseBuffers new_phrase_buffers(Session* session, const PoetData* poet) {
  int64_t size = phrase_buffer_size(poet);
  auto subject =
      static_cast<char*>(allocate(session, &session->arena, size, messages::couldnt_allocate_space_for_subject_string));
  auto object =
      static_cast<char*>(allocate(session, &session->arena, size, messages::couldnt_allocate_space_for_object_string));
  return PhraseBuffers{subject, object};
}

size_t compose_poem(char* poem_buffer, const PoetData* poet, PhraseBuffers phrases, Random* random,
                    int32_t lines_per_poem, int32_t width) {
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
    Fillers fillers = fillers_of(&subject, previous_subject, &object, previous_object);
    auto room = static_cast<size_t>(end - w);
    size_t written = verb->one_pass
                         ? write_line_in_one_pass(w, room, exclamation, verb->template_text,
                                                  poet->template_pieces + verb->first_piece, fillers, width)
                         : write_line_by_replacements(w, room, exclamation, verb->template_text, fillers, width);
    if (written == 0) {
      *w = '\0';  // the line does not fit: the poem ends with the one before
      break;
    }
    w += written;
    previous_subject = subject;
    previous_object = object;
    change_cast(poet, &subject, &object, random);
  }
  if (w != poem_buffer) w[-2] = '.';
  return static_cast<size_t>(w - poem_buffer);
}
