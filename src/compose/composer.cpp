// The line composer: follows a subject and an object phrase from line to line.
// For each line it chooses a fitting verb and an exclamation, writes the
// phrases and the line, then changes the cast for the next line.

#include <algorithm>
#include <climits>
#include <cstring>

#include "compose/compose.h"
#include "poet/forms.h"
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

// Whether the slot holds what it held on the line before: then the phrase
// becomes a pronoun.
bool carries_over(const PhraseSlot& slot, const PhraseSlot& previous) {
  return slot.noun_index == previous.noun_index && slot.quality == previous.quality;
}

// The text of an entry in `role`: its form for that role in a fluent line,
// or its text as written.
const char* text_in_role(const PhraseEntry* entry, const PhraseForms* forms, PronounRow role, bool fluent) {
  return fluent && forms != nullptr ? forms->texts[role == pronoun_subject ? role_subject : role_object] : entry->text;
}

// The owner's possessive form that a fluent line writes in front of a
// quality in place of the possessive pronoun, or null for none.
const char* owner_form(const PhraseSlot& slot) {
  return slot.noun_forms != nullptr ? slot.noun_forms->texts[role_possessive] : nullptr;
}

// The text that stands for a phrase in `role` (the subject or object row): a
// pronoun when `as_pronoun`, "I" for the first person as a fluent subject;
// the owner's possessive pronoun (or, when `owner_named`, the owner noun's
// possessive form), a space and the quality, written into the slot's buffer
// (phrase_buffer_size holds every such phrase); or the noun's own text.
inline const char* phrase_of(PhraseSlot* slot, PronounRow role, bool as_pronoun, bool fluent, bool owner_named,
                             size_t* length) {
  if (as_pronoun) {
    const char* form = fluent && role == pronoun_subject && slot->pronoun_gender == gender_i
                           ? "I"
                           : pronoun(role, slot->pronoun_gender);
    *length = pronoun_length(role, slot->pronoun_gender);
    return form;
  }
  if (slot->quality == nullptr) {
    const char* text = text_in_role(slot->noun, slot->forms, role, fluent);
    *length = std::strlen(text);
    return text;
  }
  const char* quality = text_in_role(slot->quality, slot->forms, role, fluent);
  char* out = owner_named ? append(slot->phrase, owner_form(*slot), std::strlen(owner_form(*slot)))
                          : append(slot->phrase, pronoun(pronoun_possessive, slot->noun_gender),
                                   pronoun_length(pronoun_possessive, slot->noun_gender));
  *out++ = ' ';
  out = append(out, quality, std::strlen(quality));
  *out = '\0';
  *length = static_cast<size_t>(out - slot->phrase);
  return slot->phrase;
}

// Whether a phrase written with a quality (`slot`, not as a pronoun) could
// be taken for the other role's: when the other role names something of the
// owner's gender, or is itself a quality's phrase with an owner of that
// gender, its possessive pronoun reads as that one's.
bool owner_unclear(const PhraseSlot& slot, bool as_pronoun, const PhraseSlot& other, bool other_as_pronoun) {
  if (slot.quality == nullptr || as_pronoun) return false;
  return other.pronoun_gender == slot.noun_gender ||
         (other.quality != nullptr && !other_as_pronoun && other.noun_gender == slot.noun_gender);
}

// Fills the placeholders' texts of a line. The phrases are made object
// first, as the rules have it. In a fluent line two pronouns of one gender
// would not tell who does what: the object is then written as its phrase;
// and a quality's phrase whose possessive could be taken for the other
// role's names its owner ("the cattle's bones"). Returns false for a fluent
// line where an owner gives no possessive form to name it by, which is then
// better drawn again.
bool fill(Fillers* fillers, PhraseSlot* subject, const PhraseSlot& previous_subject, PhraseSlot* object,
          const PhraseSlot& previous_object, bool fluent) {
  bool subject_pronoun = carries_over(*subject, previous_subject);
  bool object_pronoun = carries_over(*object, previous_object);
  if (fluent && subject_pronoun && object_pronoun && subject->pronoun_gender == object->pronoun_gender)
    object_pronoun = false;
  bool name_object = fluent && owner_unclear(*object, object_pronoun, *subject, subject_pronoun);
  bool name_subject = fluent && owner_unclear(*subject, subject_pronoun, *object, object_pronoun);
  bool clear = (!name_object || owner_form(*object) != nullptr) && (!name_subject || owner_form(*subject) != nullptr);
  size_t object_length, subject_length;
  const char* object_text =
      phrase_of(object, pronoun_object, object_pronoun, fluent, name_object && clear, &object_length);
  const char* subject_text =
      phrase_of(subject, pronoun_subject, subject_pronoun, fluent, name_subject && clear, &subject_length);
  *fillers = Fillers{{subject_text, pronoun(pronoun_possessive, subject->pronoun_gender),
                      pronoun(pronoun_reflexive, subject->pronoun_gender), object_text,
                      pronoun(pronoun_possessive, object->pronoun_gender)},
                     {subject_length, pronoun_length(pronoun_possessive, subject->pronoun_gender),
                      pronoun_length(pronoun_reflexive, subject->pronoun_gender), object_length,
                      pronoun_length(pronoun_possessive, object->pronoun_gender)},
                     object_pronoun};
  return clear;
}

// The person of a subject of this gender, by which a verb's form is chosen.
Person person_of(Gender gender) {
  switch (gender) {
    case gender_they:
    case gender_we:
      return person_plural;
    case gender_i:
      return person_first_singular;
    default:
      return person_third_singular;
  }
}

// Writes the line of `verb` at `line`: its template as written, or, for a
// fluent line, in the form of its subject's person, with the object where
// it goes as a pronoun or as a phrase.
inline size_t write_line(char* line, size_t room, const PoetData* poet, const VerbEntry* verb, bool fluent,
                         Gender subject, const char* exclamation, const Fillers& fillers, int32_t width) {
  const char* text = verb->template_text;
  int32_t first_piece = verb->first_piece;
  bool one_pass = verb->one_pass;
  if (fluent && poet->verb_forms != nullptr) {
    const VerbForms& forms = poet->verb_forms[verb - poet->verbs];
    Person person = person_of(subject);
    int32_t pronoun = fillers.pronoun_object ? 1 : 0;
    text = forms.templates[pronoun][person];
    first_piece = forms.first_pieces[pronoun][person];
    one_pass = forms.one_pass[pronoun][person];
  }
  return one_pass ? write_line_in_one_pass(line, room, exclamation, text, poet->template_pieces + first_piece, fillers,
                                           width)
                  : write_line_by_replacements(line, room, exclamation, text, fillers, width);
}

// A fluent line that reads as an earlier one is drawn again with another
// verb up to this many times while more than one fits, then with new
// phrases, up to most_redraws times in all, while the line has spare draws
// of new nouns; a line that still reads so stands. The spare draws bound the
// work of a line where few pairs of nouns fit.
constexpr int32_t most_verb_redraws = 4;
constexpr int32_t most_redraws = 8;
constexpr int32_t spare_draws_a_line = 256;

// A fluent line's object is drawn again up to this many times while it is
// the subject's person.
constexpr int32_t most_object_redraws = 16;

void keep_roles_apart(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random) {
  for (int32_t k = 0; k < most_object_redraws && same_person(poet, subject->noun_index, object->noun_index); ++k)
    pick_noun(poet, object, random);
}

// The first eight bytes of a reading (fewer, for a shorter one), which tell
// most readings apart before their bytes are compared.
uint64_t head_of(const char* text, size_t length) {
  uint64_t head = 0;
  std::memcpy(&head, text, std::min<size_t>(length, sizeof head));
  return head;
}

// Whether one of the first `count` readings is `length` bytes at `text`.
bool read_before(const Readings& readings, int32_t count, const char* text, size_t length, uint64_t head) {
  for (int32_t k = 0; k < count; ++k)
    if (readings.heads[k] == head && static_cast<size_t>(readings.starts[k + 1] - readings.starts[k]) == length &&
        std::memcmp(readings.text + readings.starts[k], text, length) == 0)
      return true;
  return false;
}

// Writes the reading of line number `line` after the earlier ones; returns
// whether it reads as none of them, and keeps it then, or when `last`. A
// reading without room reads anew: nor will its line fit, which ends the poem.
bool reads_anew(Readings* readings, int32_t line, const PoetData* poet, const VerbEntry* verb, Gender subject,
                const Fillers& fillers, bool last) {
  char* reading = readings->text + readings->starts[line];
  auto room = static_cast<size_t>(readings->text + poem_buffer_size - reading);
  size_t length = write_line(reading, room, poet, verb, true, subject, nullptr, fillers, INT32_MAX);
  if (length == 0) {
    readings->starts[line + 1] = readings->starts[line];
    return true;
  }
  uint64_t head = head_of(reading, length);
  if (read_before(*readings, line, reading, length, head) && !last) return false;
  readings->starts[line + 1] = readings->starts[line] + static_cast<int32_t>(length);
  readings->heads[line] = head;
  return true;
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
  auto longest_possessive =
      std::max(static_cast<int64_t>(longest_pronoun(pronoun_possessive)), poet->longest_possessive);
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

Readings new_readings(Session* session) {
  return Readings{allocate_array<char>(session, &session->arena, poem_buffer_size, nullptr),
                  allocate_array<int32_t>(session, &session->arena, most_lines + 1, nullptr),
                  allocate_array<uint64_t>(session, &session->arena, most_lines, nullptr)};
}

namespace {

// The poem loop, made twice by the compiler: for exact poems, with none of
// the fluent steps in its way, and for fluent ones.
template <bool fluent>
size_t compose_lines(char* poem_buffer, const PoetData* poet, PhraseBuffers phrases, Random* random,
                     int32_t lines_per_poem, int32_t width, Readings* readings) {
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
  if (fluent) readings->starts[0] = 0;

  char* w = poem_buffer;
  char* const end = poem_buffer + poem_buffer_size;
  *w = '\0';
  for (int32_t line = 0; line < lines_per_poem; ++line) {
    if (fluent) keep_roles_apart(poet, &subject, &object, random);
    int32_t fitting;
    int32_t spare_draws = spare_draws_a_line;
    const VerbEntry* verb = choose_verb(poet, &subject, &object, random, fluent ? &spare_draws : nullptr, &fitting);
    const char* exclamation = choose_exclamation(poet, random);
    // A fluent line that reads as an earlier one is drawn again: another
    // verb while more than one fits, then other phrases; so is one whose
    // possessive cannot name its owner, with other phrases.
    Fillers fillers;
    for (int32_t redraw = 0;; ++redraw) {
      bool clear = fill(&fillers, &subject, previous_subject, &object, previous_object, fluent);
      bool other_verb = fitting > 1 && redraw < most_verb_redraws;
      bool last = redraw == most_redraws || (!other_verb && spare_draws <= 0);
      if (!fluent || ((clear || last) && reads_anew(readings, line, poet, verb, subject.pronoun_gender, fillers, last)))
        break;
      if (!other_verb || !clear) draw_new_nouns(poet, &subject, &object, random, &spare_draws);
      verb = choose_verb(poet, &subject, &object, random, &spare_draws, &fitting);
    }
    auto room = static_cast<size_t>(end - w);
    size_t written;
    if (fluent && exclamation == nullptr && readings->starts[line + 1] > readings->starts[line]) {
      // A fluent line without an exclamation is its reading, wrapped.
      auto length = static_cast<size_t>(readings->starts[line + 1] - readings->starts[line]);
      written =
          length + 1 <= room
              ? wrap_lines(static_cast<char*>(std::memcpy(w, readings->text + readings->starts[line], length + 1)),
                           length, width, room)
              : 0;
    } else {
      written = write_line(w, room, poet, verb, fluent, subject.pronoun_gender, exclamation, fillers, width);
    }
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

}  // namespace

size_t compose_poem(char* poem_buffer, const PoetData* poet, PhraseBuffers phrases, Random* random,
                    int32_t lines_per_poem, int32_t width, Readings* readings) {
  if (readings != nullptr)
    return compose_lines<true>(poem_buffer, poet, phrases, random, lines_per_poem, width, readings);
  return compose_lines<false>(poem_buffer, poet, phrases, random, lines_per_poem, width, nullptr);
}
