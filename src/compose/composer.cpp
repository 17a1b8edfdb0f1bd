// The line composer: follows a subject and an object phrase from line to line.
// For each line it chooses a fitting verb and an exclamation, writes the
// phrases and the line, then changes the cast for the next line.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "compose/compose.h"
#include "compose/fluent.h"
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
bool carries_over(const PhraseSlot& slot, const Mention& previous) {
  return slot.noun == previous.noun && slot.quality == previous.quality;
}

// The text of an entry in `role`: its form for that role in a fluent line,
// or its text as written.
std::string_view text_in_role(const PhraseEntry* entry, const PhraseForms* forms, Role role, bool fluent) {
  return fluent && forms != nullptr ? std::string_view(forms->texts[role])
                                    : std::string_view(entry->text, static_cast<size_t>(entry->length));
}

// The text that stands for a phrase in `role`: a pronoun when `as_pronoun`,
// "I" for the first person as a fluent subject; the owner's possessive
// pronoun (or, when `owner_named`, the owner noun's possessive form), a space
// and the quality, written into the slot's buffer (phrase_buffer_size holds
// every such phrase); or the noun's own text.
inline const char* phrase_of(PhraseSlot* slot, Role role, bool as_pronoun, bool fluent, bool owner_named,
                             size_t* length) {
  if (as_pronoun) {
    const char* form = fluent && role == role_subject && slot->pronoun_gender == gender_i
                           ? "I"
                           : pronoun(pronoun_row(role), slot->pronoun_gender);
    *length = pronoun_length(pronoun_row(role), slot->pronoun_gender);
    return form;
  }
  if (slot->quality == nullptr) {
    std::string_view text = text_in_role(slot->noun, slot->forms, role, fluent);
    *length = text.size();
    return text.data();
  }
  std::string_view quality = text_in_role(slot->quality, slot->forms, role, fluent);
  char* out = owner_named ? append(slot->phrase, owner_form(*slot), std::strlen(owner_form(*slot)))
                          : append(slot->phrase, pronoun(pronoun_possessive, slot->noun_gender),
                                   pronoun_length(pronoun_possessive, slot->noun_gender));
  *out++ = ' ';
  out = append(out, quality.data(), quality.size());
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

// Whether a phrase reads as its gender's pronoun of `row`, as a noun written
// "{I|me}" or "{we|us}" does, "I" with its capital: English places such an
// object as the pronoun it is ("turns me away"), and a line that says "we"
// says what another line's "we" said, whichever noun each stands for.
bool reads_as_pronoun(const char* text, size_t length, PronounRow row, const PhraseSlot& slot) {
  const char* form = pronoun(row, slot.pronoun_gender);
  if (length != pronoun_length(row, slot.pronoun_gender)) return false;
  for (size_t k = 0; k < length; ++k)
    if (std::tolower(static_cast<unsigned char>(text[k])) != static_cast<unsigned char>(form[k])) return false;
  return true;
}

// Whether the phrase of the line before was of `gender`: its quality's, or
// its noun's.
bool has_gender(const Mention& before, Gender gender) {
  if (before.noun == nullptr) return false;
  return (before.quality != nullptr ? before.quality : before.noun)->gender == gender;
}

// Fills the placeholders' texts of a line. The phrases are made object
// first, as the rules have it. In a fluent line two pronouns of one gender
// would not tell who does what: the object is then written as its phrase;
// and a quality's phrase whose possessive could be taken for the other
// role's names its owner ("the cattle's bones"). Returns false for a fluent
// line where an owner gives no possessive form to name it by, which is then
// better drawn again. Always inline: called out of line, as the compiler
// leaves a function with several callers, an exact poem costs 51
// instructions a line more (callgrind, -N2000 less -N0, poet.txt).
[[gnu::always_inline]] inline bool fill(Fillers* fillers, PhraseSlot* subject, const Mention& previous_subject,
                                        PhraseSlot* object, const Mention& previous_object, bool fluent) {
  bool subject_pronoun = carries_over(*subject, previous_subject);
  bool object_pronoun = carries_over(*object, previous_object);
  if (fluent) {
    if (subject_pronoun && object_pronoun && subject->pronoun_gender == object->pronoun_gender) object_pronoun = false;
    // An object pronoun could be taken for the subject of the line before
    // where that one has its gender ("The shepherd met the priest, / The
    // snow found him"): the object is then written out. A subject pronoun
    // reads as the subject before it.
    object_pronoun &= !has_gender(previous_subject, object->pronoun_gender);
  }
  bool name_object = fluent && owner_unclear(*object, object_pronoun, *subject, subject_pronoun);
  bool name_subject = fluent && owner_unclear(*subject, subject_pronoun, *object, object_pronoun);
  bool clear = (!name_object || owner_form(*object) != nullptr) && (!name_subject || owner_form(*subject) != nullptr);
  size_t object_length, subject_length;
  const char* object_text =
      phrase_of(object, role_object, object_pronoun, fluent, name_object && clear, &object_length);
  const char* subject_text =
      phrase_of(subject, role_subject, subject_pronoun, fluent, name_subject && clear, &subject_length);
  *fillers =
      Fillers{{subject_text, pronoun(pronoun_possessive, subject->pronoun_gender),
               pronoun(pronoun_reflexive, subject->pronoun_gender), object_text,
               pronoun(pronoun_possessive, object->pronoun_gender)},
              {subject_length, pronoun_length(pronoun_possessive, subject->pronoun_gender),
               pronoun_length(pronoun_reflexive, subject->pronoun_gender), object_length,
               pronoun_length(pronoun_possessive, object->pronoun_gender)},
              object_pronoun || (fluent && reads_as_pronoun(object_text, object_length, pronoun_object, *object)),
              subject_pronoun || (fluent && reads_as_pronoun(subject_text, subject_length, pronoun_subject, *subject))};
  return clear;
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

// The fluent line. A line is drawn, then drawn again while it breaks a rule
// of what a line may say (breaks_a_rule), within a small budget; the last
// draw stands, so that a vocabulary that cannot keep a rule still gives its
// poems, at a bounded cost.

// A line is drawn again with another verb while more than one fits, this
// many times: with two verbs that fit, four draws all miss the other once in
// sixteen lines. Then it takes new phrases.
constexpr int32_t most_verb_redraws = 4;

// A line is drawn again this many times in all: where one draw in three
// keeps the rules (a vocabulary of two nouns and three verbs, late in a
// poem), sixteen draws all fail once in 650 lines; and a line that breaks a
// rule in every draw (two nouns and two verbs that have said all they can)
// costs seventeen drawn lines, no more.
constexpr int32_t most_redraws = 16;

// Pairs of nouns a line may draw for new phrases, each pair until one fits
// some verb, and again while it is one person in both roles. Where one pair
// in a hundred fits, 256 draws find one nine times in ten; once they are
// spent the line takes no new phrases, so that where few pairs fit a fluent
// line costs about what an exact one does.
constexpr int32_t most_pair_draws = 256;

// The object is drawn again while it is the subject's person, this many
// times: with the fewest nouns that can differ (two), sixteen draws all miss
// the other once in 65 536 lines; then the line's rules take over.
constexpr int32_t most_object_redraws = 16;

// A verb rests this many lines, the rest of a poem of six, before a line
// uses it again while another verb fits.
constexpr int32_t verb_rest_lines = 5;

// A fluent line draws its exclamation again this many times while an
// earlier line of the poem has it, then takes none: a call said twice reads
// as a stammer. With three exclamations and two taken, four draws all miss
// a new one once in 81 lines.
constexpr int32_t most_exclamation_draws = 4;

// What a line may still draw.
struct LineBudget {
  int32_t verb_redraws = most_verb_redraws;
  int32_t redraws = most_redraws;
  int32_t pair_draws = most_pair_draws;
};

// Whether the two nouns are one person: one noun, or the speaker in both
// roles (i or we as the subject, i or we as the object: "I wait for us").
bool one_person(const PhraseSlot& subject, const PhraseSlot& object) {
  auto speaks = [](Gender gender) { return gender == gender_i || gender == gender_we; };
  return subject.noun_index == object.noun_index || (speaks(subject.noun_gender) && speaks(object.noun_gender));
}

// Draws the object again while it is the subject's person.
void keep_roles_apart(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random) {
  for (int32_t k = 0; k < most_object_redraws && one_person(*subject, *object); ++k) pick_noun(poet, object, random);
}

// New nouns for both phrases that some verb fits, drawn again while they are
// one person and the budget has pairs left.
void draw_nouns_apart(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random,
                      LineBudget* budget) {
  do budget->pair_draws -= draw_new_nouns(poet, subject, object, random);
  while (one_person(*subject, *object) && budget->pair_draws > 0);
}

// Whether two verbs or two entries are one by their words: the same record,
// or another with the same text, as a vocabulary may list under other types.
bool same_verb(const VerbEntry* a, const VerbEntry* b) {
  // A template holds "*sub" and "*obj": its first eight bytes tell most
  // templates apart before the whole texts are compared.
  uint64_t a_head, b_head;
  std::memcpy(&a_head, a->template_text, sizeof a_head);
  std::memcpy(&b_head, b->template_text, sizeof b_head);
  return a == b || (a_head == b_head && std::strcmp(a->template_text, b->template_text) == 0);
}

bool same_entry(const PhraseEntry* a, const PhraseEntry* b) {
  return a == b || (a->gender == b->gender && a->length == b->length &&
                    std::memcmp(a->text, b->text, static_cast<size_t>(a->length)) == 0);
}

// Whether two roles name one thing for a reader: one entry, or the speaker,
// "I" or "we" (as a pronoun or a noun written so), whichever noun each
// stands for: every "we" of a poem reads as one.
bool one_referent(const RoleSaid& a, const RoleSaid& b) {
  if (same_entry(a.entry, b.entry)) return true;
  Gender gender = a.entry->gender;
  return a.pronoun && b.pronoun && gender == b.entry->gender && (gender == gender_i || gender == gender_we);
}

// Whether two roles are written alike: one pronoun, or the phrase of one
// entry with the possessive of one owner.
bool written_alike(const RoleSaid& a, const RoleSaid& b) {
  if (a.pronoun != b.pronoun) return false;
  if (a.pronoun) return a.entry->gender == b.entry->gender;
  return a.owner == b.owner && same_entry(a.entry, b.entry);
}

// The rules of what a line may say against an earlier line of the same verb
// (same_verb, which each rule needs and is compared once for all).

// It reads as the earlier line: the same words ("He found it" twice, of
// other nouns).
bool reads_as(const LineSaid& line, const LineSaid& earlier) {
  return written_alike(line.subject, earlier.subject) && written_alike(line.object, earlier.object);
}

// It says again what the earlier line said, with a pronoun where a phrase was
// or a phrase where a pronoun was ("they painted the school blue" and "they
// painted it blue").
bool says_again(const LineSaid& line, const LineSaid& earlier) {
  return one_referent(line.subject, earlier.subject) && one_referent(line.object, earlier.object);
}

// It says the earlier line with the roles swapped ("the whalers pulled us
// out" after "we pulled the whalers out").
bool swaps_roles(const LineSaid& line, const LineSaid& earlier) {
  return one_referent(line.subject, earlier.object) && one_referent(line.object, earlier.subject);
}

// It does to the same object what the line just before did, with a new
// subject ("The miller fed the goat" after "The shepherd fed the goat").
bool echoes(const LineSaid& line, const LineSaid& before) { return one_referent(line.object, before.object); }

// The rules of a line alone.

// One noun or quality stands in both roles ("Their hands lied to them", of
// two owners' hands).
bool one_entry_in_both_roles(const LineSaid& line) { return same_entry(line.subject.entry, line.object.entry); }

// Whether `text` holds `words` as whole words: no letter or digit beside them
// (a byte of a UTF-8 character counts as a letter). Only a word's start can
// begin them.
bool holds_words(const char* text, size_t length, const char* words, size_t words_length) {
  auto word_byte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80) != 0; };
  if (words_length == 0 || words_length > length) return false;
  for (size_t at = 0; at + words_length <= length; ++at)
    if (text[at] == words[0] && (at == 0 || !word_byte(text[at - 1])) &&
        std::memcmp(text + at, words, words_length) == 0 &&
        (at + words_length == length || !word_byte(text[at + words_length])))
      return true;
  return false;
}

// One role's phrase holds the other's, the longer the shorter ("The girl
// with the red scarf kept the red scarf in a box").
bool holds_the_other(const Fillers& fillers) {
  if (fillers.pronoun_subject || fillers.pronoun_object) return false;
  const char* subject = fillers.texts[placeholder_sub];
  const char* object = fillers.texts[placeholder_obj];
  size_t subject_length = fillers.lengths[placeholder_sub];
  size_t object_length = fillers.lengths[placeholder_obj];
  return subject_length >= object_length ? holds_words(subject, subject_length, object, object_length)
                                         : holds_words(object, object_length, subject, subject_length);
}

// Whether an earlier line of the poem, of `count` in `said`, began with
// `exclamation`.
bool exclaimed_before(const char* exclamation, const LineSaid* said, int32_t count) {
  for (int32_t k = 0; k < count; ++k)
    if (said[k].exclamation != nullptr && std::strcmp(said[k].exclamation, exclamation) == 0) return true;
  return false;
}

// The exclamation of fluent line number `count`: none, or one no earlier
// line of the poem has.
const char* choose_fresh_exclamation(const PoetData* poet, Random* random, const LineSaid* said, int32_t count) {
  for (int32_t draw = 0; draw <= most_exclamation_draws; ++draw) {
    const char* exclamation = choose_exclamation(poet, random);
    if (exclamation == nullptr || !exclaimed_before(exclamation, said, count)) return exclamation;
  }
  return nullptr;
}

// Whether line number `count` of the poem, which says `line` and is written
// from `fillers`, breaks a rule of what a line may say, against the `count`
// lines before it in `said`; with `resting_verbs`, also whether one of the
// last verb_rest_lines lines used its verb. Always inline in
// draw_fluent_line: out of line, as its second caller (breaks_a_rule, for
// rhyme.cpp) would leave it, a fluent poem costs 3% more instructions.
[[gnu::always_inline]] inline bool breaks_rules(const LineSaid& line, const PhraseSlot& subject,
                                                const PhraseSlot& object, const Fillers& fillers, const LineSaid* said,
                                                int32_t count, bool resting_verbs) {
  if (one_person(subject, object) || one_entry_in_both_roles(line) || holds_the_other(fillers)) return true;
  for (int32_t k = 0; k < count; ++k) {
    const LineSaid& earlier = said[k];
    if (!same_verb(line.verb, earlier.verb)) continue;
    if (resting_verbs && k >= count - verb_rest_lines) return true;
    if (reads_as(line, earlier) || says_again(line, earlier) || swaps_roles(line, earlier)) return true;
    if (k == count - 1 && echoes(line, earlier)) return true;
  }
  return false;
}

// The phrases, the verb, the exclamation and the fillers of fluent line
// number `count`, what it says kept in said[count]. The line is drawn again
// while it breaks a rule: with another verb while more than one fits (and
// then also while its verb rests), then with new phrases.
const VerbEntry* draw_fluent_line(const PoetData* poet, PhraseSlot* subject, const Mention& previous_subject,
                                  PhraseSlot* object, const Mention& previous_object, Random* random, LineSaid* said,
                                  int32_t count, Fillers* fillers, const char** exclamation) {
  LineBudget budget;
  keep_roles_apart(poet, subject, object, random);
  if (!phrases_fit(poet, *subject, *object)) draw_nouns_apart(poet, subject, object, random, &budget);
  VerbChoice choice = choose_fitting_verb(poet, subject, object, random);
  *exclamation = choose_fresh_exclamation(poet, random, said, count);
  for (;;) {
    // A possessive whose owner cannot be named (clear false) is mended only
    // by new phrases.
    bool clear = fill(fillers, subject, previous_subject, object, previous_object, true);
    LineSaid line{choice.verb, role_said(*subject, fillers->pronoun_subject),
                  role_said(*object, fillers->pronoun_object), *exclamation};
    said[count] = line;
    // Another verb mends a line while more than one fits; a reason to draw
    // the line again that only new phrases mend clears `other_verb`.
    bool other_verb = clear && choice.fitting > 1 && budget.verb_redraws > 0;
    bool broken = !clear || breaks_rules(line, *subject, *object, *fillers, said, count, other_verb);
    if (!broken || budget.redraws == 0 || (!other_verb && budget.pair_draws <= 0)) return choice.verb;
    --budget.redraws;
    if (other_verb)
      --budget.verb_redraws;
    else
      draw_nouns_apart(poet, subject, object, random, &budget);
    choice = choose_fitting_verb(poet, subject, object, random);
  }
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

// What rhyme.cpp shares of the fluent line (compose/fluent.h).

// The row of the pronoun that stands for a phrase in `role`.
PronounRow pronoun_row(Role role) { return role == role_subject ? pronoun_subject : pronoun_object; }

// The owner's possessive form that a fluent line writes in front of a
// quality in place of the possessive pronoun, or null for none.
const char* owner_form(const PhraseSlot& slot) {
  return slot.noun_forms != nullptr ? slot.noun_forms->texts[role_possessive] : nullptr;
}

// fill, for the lines chosen by sound.
bool fill_line(Fillers* fillers, PhraseSlot* subject, const Mention& previous_subject, PhraseSlot* object,
               const Mention& previous_object, bool fluent) {
  return fill(fillers, subject, previous_subject, object, previous_object, fluent);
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

// What a line says of a phrase written from `slot`.
RoleSaid role_said(const PhraseSlot& slot, bool as_pronoun) {
  return RoleSaid{slot.quality != nullptr ? slot.quality : slot.noun, slot.noun_gender, as_pronoun};
}

// breaks_rules, for the lines chosen by sound.
bool breaks_a_rule(const LineSaid& line, const PhraseSlot& subject, const PhraseSlot& object, const Fillers& fillers,
                   const LineSaid* said, int32_t count, bool resting_verbs) {
  return breaks_rules(line, subject, object, fillers, said, count, resting_verbs);
}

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

LineSaid* new_lines_said(Session* session) {
  return allocate_array<LineSaid>(session, &session->arena, most_lines, nullptr);
}

namespace {

// The poem's lines; `scheme` is what a `metre` has given them, null without one.
size_t compose_lines(char* poem_buffer, const PoetData* poet, PhraseBuffers phrases, Random* random,
                     int32_t lines_per_poem, int32_t width, bool fluent, LineSaid* said, const Metre* metre,
                     SchemeState* scheme) {
  PhraseSlot subject{};
  PhraseSlot object{};
  subject.phrase = phrases.subject;
  object.phrase = phrases.object;
  pick_noun(poet, &subject, random);
  pick_noun(poet, &object, random);
  // The first line compares with no noun at all: its phrases are written in full.
  Mention previous_subject{nullptr, nullptr};
  Mention previous_object{nullptr, nullptr};

  char* w = poem_buffer;
  char* const end = poem_buffer + poem_buffer_size;
  *w = '\0';
  for (int32_t line = 0; line < lines_per_poem; ++line) {
    const VerbEntry* verb;
    const char* exclamation;
    Fillers fillers;
    if (fluent) {
      verb = draw_fluent_line(poet, &subject, previous_subject, &object, previous_object, random, said, line, &fillers,
                              &exclamation);
      if (metre != nullptr)
        verb = line_by_sound(poet, *metre, scheme, verb, &subject, previous_subject, &object, previous_object, random,
                             said, line, &fillers, &exclamation);
    } else {
      verb = choose_verb(poet, &subject, &object, random).verb;
      exclamation = choose_exclamation(poet, random);
      fill(&fillers, &subject, previous_subject, &object, previous_object, false);
    }
    size_t written = write_line(w, static_cast<size_t>(end - w), poet, verb, fluent, subject.pronoun_gender,
                                exclamation, fillers, width);
    if (written == 0) {
      *w = '\0';  // the line does not fit: the poem ends with the one before
      break;
    }
    w += written;
    previous_subject = Mention{subject.noun, subject.quality};
    previous_object = Mention{object.noun, object.quality};
    change_cast(poet, &subject, &object, random);
  }
  if (w != poem_buffer) w[-2] = '.';
  return static_cast<size_t>(w - poem_buffer);
}

}  // namespace

size_t compose_poem(char* poem_buffer, const PoetData* poet, PhraseBuffers phrases, Random* random,
                    int32_t lines_per_poem, int32_t width, bool fluent, LineSaid* said, const Metre* metre) {
  // The scheme's state is made only for a poem with a metre: an exact poem
  // would pay 30 instructions a line to clear it.
  if (metre == nullptr)
    return compose_lines(poem_buffer, poet, phrases, random, lines_per_poem, width, fluent, said, nullptr, nullptr);
  SchemeState scheme{};
  return compose_lines(poem_buffer, poet, phrases, random, lines_per_poem, width, fluent, said, metre, &scheme);
}
