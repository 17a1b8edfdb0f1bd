// The line composer: follows a subject and an object phrase from line to line.
// For each line it chooses a fitting verb and an exclamation, writes the
// phrases and the line, then changes the cast for the next line.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "compose/compose.h"
#include "poet/forms.h"
#include "sound/poet_sound.h"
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
  return slot.noun_index == previous.noun_index && slot.quality == previous.quality;
}

// The row of the pronoun that stands for a phrase in `role`.
PronounRow pronoun_row(Role role) { return role == role_subject ? pronoun_subject : pronoun_object; }

// The text of an entry in `role`: its form for that role in a fluent line,
// or its text as written.
std::string_view text_in_role(const PhraseEntry* entry, const PhraseForms* forms, Role role, bool fluent) {
  return fluent && forms != nullptr ? std::string_view(forms->texts[role])
                                    : std::string_view(entry->text, entry->length);
}

// The owner's possessive form that a fluent line writes in front of a
// quality in place of the possessive pronoun, or null for none.
const char* owner_form(const PhraseSlot& slot) {
  return slot.noun_forms != nullptr ? slot.noun_forms->texts[role_possessive] : nullptr;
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

// Whether a phrase reads as its gender's object pronoun, as a noun written
// "{I|me}" does: English places it as the pronoun it is ("turns me away").
bool is_object_pronoun(const char* text, size_t length, const PhraseSlot& slot) {
  return length == pronoun_length(pronoun_object, slot.pronoun_gender) &&
         std::memcmp(text, pronoun(pronoun_object, slot.pronoun_gender), length) == 0;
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
  if (fluent && subject_pronoun && object_pronoun && subject->pronoun_gender == object->pronoun_gender)
    object_pronoun = false;
  bool name_object = fluent && owner_unclear(*object, object_pronoun, *subject, subject_pronoun);
  bool name_subject = fluent && owner_unclear(*subject, subject_pronoun, *object, object_pronoun);
  bool clear = (!name_object || owner_form(*object) != nullptr) && (!name_subject || owner_form(*subject) != nullptr);
  size_t object_length, subject_length;
  const char* object_text =
      phrase_of(object, role_object, object_pronoun, fluent, name_object && clear, &object_length);
  const char* subject_text =
      phrase_of(subject, role_subject, subject_pronoun, fluent, name_subject && clear, &subject_length);
  *fillers = Fillers{{subject_text, pronoun(pronoun_possessive, subject->pronoun_gender),
                      pronoun(pronoun_reflexive, subject->pronoun_gender), object_text,
                      pronoun(pronoun_possessive, object->pronoun_gender)},
                     {subject_length, pronoun_length(pronoun_possessive, subject->pronoun_gender),
                      pronoun_length(pronoun_reflexive, subject->pronoun_gender), object_length,
                      pronoun_length(pronoun_possessive, object->pronoun_gender)},
                     object_pronoun || (fluent && is_object_pronoun(object_text, object_length, *object)),
                     subject_pronoun};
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

// What a line says of a phrase written from `slot`.
RoleSaid role_said(const PhraseSlot& slot, bool as_pronoun) {
  return RoleSaid{slot.quality != nullptr ? slot.quality : slot.noun, slot.noun_gender, as_pronoun};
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
  return a == b || (a->gender == b->gender && std::strcmp(a->text, b->text) == 0);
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
  return same_entry(line.subject.entry, earlier.subject.entry) && same_entry(line.object.entry, earlier.object.entry);
}

// It says the earlier line with the roles swapped ("the whalers pulled us
// out" after "we pulled the whalers out").
bool swaps_roles(const LineSaid& line, const LineSaid& earlier) {
  return same_entry(line.subject.entry, earlier.object.entry) && same_entry(line.object.entry, earlier.subject.entry);
}

// It does to the same object what the line just before did, with a new
// subject ("The miller fed the goat" after "The shepherd fed the goat").
bool echoes(const LineSaid& line, const LineSaid& before) { return same_entry(line.object.entry, before.object.entry); }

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

// Whether line number `count` of the poem, which says `line` and is written
// from `fillers`, breaks a rule of what a line may say, against the `count`
// lines before it in `said`; with `resting_verbs`, also whether one of the
// last verb_rest_lines lines used its verb.
bool breaks_a_rule(const LineSaid& line, const PhraseSlot& subject, const PhraseSlot& object, const Fillers& fillers,
                   const LineSaid* said, int32_t count, bool resting_verbs) {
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
  VerbChoice choice = choose_verb(poet, subject, object, random);
  *exclamation = choose_exclamation(poet, random);
  for (;;) {
    // A possessive whose owner cannot be named (clear false) is mended only
    // by new phrases.
    bool clear = fill(fillers, subject, previous_subject, object, previous_object, true);
    LineSaid line{choice.verb, role_said(*subject, fillers->pronoun_subject),
                  role_said(*object, fillers->pronoun_object)};
    said[count] = line;
    // Another verb mends a line while more than one fits; a reason to draw
    // the line again that only new phrases mend clears `other_verb`.
    bool other_verb = clear && choice.fitting > 1 && budget.verb_redraws > 0;
    bool broken = !clear || breaks_a_rule(line, *subject, *object, *fillers, said, count, other_verb);
    if (!broken || budget.redraws == 0 || (!other_verb && budget.pair_draws <= 0)) return choice.verb;
    --budget.redraws;
    if (other_verb)
      --budget.verb_redraws;
    else
      draw_nouns_apart(poet, subject, object, random, &budget);
    choice = choose_verb(poet, subject, object, random);
  }
}

// Rhyme and metre. A line of a scheme's letter, or of a count of syllables,
// is drawn as a fluent line; where it does not end as asked, it is chosen
// among the lines that do, in three steps: another verb that fits its
// phrases, a new object whose text ends right, a verb whose own last words
// end right with new nouns of its types. The candidates are found from the
// sound heard at load, so a line weighs a few dozen of them, never draws
// blind. Where none ends right, the line drawn stands.

// A line draws among this many candidates at most: enough that lines that
// can end alike rarely repeat, and the walk ends early in a large vocabulary.
constexpr int32_t most_candidates = 64;

// The fitting verbs of one pair of phrases weighed for a line: more than any
// shipped vocabulary fits one pair, and a bound where a file fits thousands.
constexpr int32_t most_fitting_weighed = 256;

// The nouns, and the verbs, a line walks for new objects or tails that end
// right, from a random start: all of them in the shipped vocabularies, and a
// bounded cost in one of a hundred thousand entries.
constexpr int32_t most_entries_weighed = 4096;

// A verb that ends right is tried with new nouns of its types this many
// times: its types may hold no noun of the person it is written for, or only
// nouns the rules of a line refuse; sixteen tries, where one in four would
// do, all miss once in a hundred lines.
constexpr int32_t most_tail_tries = 16;

// A scheme has at most this many letters (versifax_options_set_scheme
// refuses more), and a poem remembers the rhymes of this many of its letters
// to give the next ones new rhymes.
constexpr int32_t most_scheme_letters = 64;

// What the scheme has given a poem so far.
struct SchemeState {
  int32_t rhymes[26];                           // of each letter in this repetition; -1 none yet
  std::string_view words[most_scheme_letters];  // the last word of each line of this repetition
  int32_t used[most_scheme_letters];            // the rhymes the latest letters took
  int32_t used_count;                           // of them, up to most_scheme_letters
  int32_t letters_taken;                        // in the whole poem
};

// What a line must end in and how long it may be.
struct LineAim {
  const PoetSound* sound;
  bool rhymes;    // its letter asks a rhyme
  int32_t rhyme;  // the rhyme its letter took, or -1 for its first line
  const char* scheme;
  int32_t position;  // of the line in the scheme: the earlier lines of its letter are before it
  const SchemeState* state;
  int32_t least, most;  // syllables; 0 and 0 for any
};

// The sound of each placeholder's filler in a line, by Placeholder.
struct FillerSounds {
  TextSound texts[5];
};

// The sound of the quality `quality` as written for `role`.
TextSound quality_sound(const PoetData* poet, const PoetSound& sound, const PhraseEntry* quality, Role role) {
  for (int32_t t = 0; t < poet->type_count; ++t) {
    const TypeEntry& type = poet->types[t];
    if (quality >= type.qualities && quality < type.qualities + type.quality_count)
      return sound.qualities[t][quality - type.qualities].roles[role];
  }
  return TextSound{-1, 0, "", 0};
}

// The sound of the phrase `text` written from `slot` for `role`: a pronoun,
// a noun, or a possessive and a quality.
TextSound phrase_sound(const PoetData* poet, const PoetSound& sound, const PhraseSlot& slot, Role role, bool as_pronoun,
                       const char* text) {
  if (as_pronoun) return sound.pronouns[pronoun_row(role)][slot.pronoun_gender];
  if (slot.quality == nullptr) return sound.nouns[slot.noun_index].roles[role];
  TextSound heard = quality_sound(poet, sound, slot.quality, role);
  const char* owner = owner_form(slot);
  size_t owner_length = owner != nullptr ? std::strlen(owner) : 0;
  bool named = owner != nullptr && std::strncmp(text, owner, owner_length) == 0 && text[owner_length] == ' ';
  heard.syllables += named ? sound.nouns[slot.noun_index].possessive_syllables
                           : sound.pronouns[pronoun_possessive][slot.noun_gender].syllables;
  return heard;
}

FillerSounds hear_fillers(const PoetData* poet, const PoetSound& sound, const PhraseSlot& subject,
                          const PhraseSlot& object, const Fillers& fillers) {
  return FillerSounds{
      {phrase_sound(poet, sound, subject, role_subject, fillers.pronoun_subject, fillers.texts[placeholder_sub]),
       sound.pronouns[pronoun_possessive][subject.pronoun_gender],
       sound.pronouns[pronoun_reflexive][subject.pronoun_gender],
       phrase_sound(poet, sound, object, role_object, fillers.pronoun_object, fillers.texts[placeholder_obj]),
       sound.pronouns[pronoun_possessive][object.pronoun_gender]}};
}

// How a line ends and how long it is, the exclamation left out.
struct LineSound {
  int32_t rhyme;
  std::string_view word;
  int32_t syllables;
};

LineSound line_sound(const PoetSound& sound, int32_t verb, const PhraseSlot& subject, const Fillers& fillers,
                     const FillerSounds& heard) {
  const VerbSound& template_sound = verb_sound(sound, verb, fillers.pronoun_object, person_of(subject.pronoun_gender));
  int32_t syllables = template_sound.syllables;
  for (int32_t p = 0; p < 5; ++p) syllables += template_sound.uses[p] * heard.texts[p].syllables;
  const TextSound& end = template_sound.ends_in < 0 ? template_sound.tail : heard.texts[template_sound.ends_in];
  return LineSound{end.rhyme, std::string_view(end.last_word, static_cast<size_t>(end.last_word_length)), syllables};
}

// Whether a line's ending is what the aim asks: the letter's rhyme in
// another word, or, for its first line, a rhyme other words share that no
// recent letter took.
bool ends_right(const LineAim& aim, int32_t rhyme, std::string_view word) {
  if (!aim.rhymes) return true;
  if (rhyme < 0) return false;
  if (aim.rhyme >= 0) {
    if (rhyme != aim.rhyme) return false;
    for (int32_t k = 0; k < aim.position; ++k)
      if (aim.scheme[k] == aim.scheme[aim.position] && same_word(word, aim.state->words[k])) return false;
    return true;
  }
  if (!aim.sound->shared[rhyme]) return false;
  for (int32_t k = 0; k < aim.state->used_count; ++k)
    if (aim.state->used[k] == rhyme) return false;
  return true;
}

bool within(const LineAim& aim, int32_t syllables) {
  return (aim.least == 0 && aim.most == 0) || (syllables >= aim.least && syllables <= aim.most);
}

int32_t exclamation_syllables(const PoetData* poet, const PoetSound& sound, const char* exclamation) {
  if (exclamation == nullptr) return 0;
  for (int32_t k = 0; k < poet->exclamation_count; ++k)
    if (poet->exclamations[k] == exclamation) return sound.exclamations[k];
  return 0;
}

// Whether a line of `syllables` (the exclamation left out) keeps the count
// with the exclamation drawn, with none, or with another: the one it takes
// in *exclamation.
bool keeps_count(const PoetData* poet, const LineAim& aim, int32_t syllables, const char** exclamation) {
  if (within(aim, syllables + exclamation_syllables(poet, *aim.sound, *exclamation))) return true;
  if (within(aim, syllables)) {
    *exclamation = nullptr;
    return true;
  }
  for (int32_t k = 0; k < poet->exclamation_count; ++k)
    if (within(aim, syllables + aim.sound->exclamations[k])) {
      *exclamation = poet->exclamations[k];
      return true;
    }
  return false;
}

// A new object for a line: a noun, and a quality of one of its types or none.
struct ObjectChoice {
  int32_t noun;  // -1 to keep the object
  int32_t type;  // of the quality; -1 for none
  int32_t quality;
};

constexpr ObjectChoice kept_object{-1, -1, -1};

void place_object(const PoetData* poet, PhraseSlot* slot, const ObjectChoice& choice) {
  place_noun(poet, slot, choice.noun);
  if (choice.type >= 0) place_quality(poet, slot, choice.type, choice.quality);
}

// A line that ends right: its verb, the noun of its new subject (-1 to keep
// it), its new object, and its exclamation.
struct Candidate {
  int32_t verb;
  int32_t subject_noun;
  ObjectChoice object;
  const char* exclamation;
};

struct Candidates {
  Candidate items[most_candidates];
  int32_t count = 0;
};

// Whether the line of `verb` from the phrases as filled ends right, keeps its
// count and every rule of a fluent line; the exclamation it then takes in
// *exclamation.
bool line_fits(const PoetData* poet, const LineAim& aim, int32_t verb, const PhraseSlot& subject,
               const PhraseSlot& object, const Fillers& fillers, const FillerSounds& heard, bool clear,
               const LineSaid* said, int32_t count, bool resting_verbs, const char** exclamation) {
  LineSound line = line_sound(*aim.sound, verb, subject, fillers, heard);
  if (!clear || !ends_right(aim, line.rhyme, line.word) || !keeps_count(poet, aim, line.syllables, exclamation))
    return false;
  LineSaid says{&poet->verbs[verb], role_said(subject, fillers.pronoun_subject),
                role_said(object, fillers.pronoun_object)};
  return !breaks_a_rule(says, subject, object, fillers, said, count, resting_verbs);
}

// Adds the verbs that fit the phrases and end right to the candidates.
void weigh_verbs(const PoetData* poet, const LineAim& aim, PhraseSlot* subject, const Mention& previous_subject,
                 PhraseSlot* object, const Mention& previous_object, const LineSaid* said, int32_t count,
                 const char* exclamation, int32_t subject_noun, ObjectChoice object_choice, Candidates* found) {
  int32_t verbs[most_fitting_weighed];
  int32_t fitting = fitting_verbs(poet, *subject, *object, verbs, most_fitting_weighed);
  Fillers fillers;
  bool clear = fill(&fillers, subject, previous_subject, object, previous_object, true);
  FillerSounds heard = hear_fillers(poet, *aim.sound, *subject, *object, fillers);
  for (int32_t k = 0; k < fitting && found->count < most_candidates; ++k) {
    const char* taken = exclamation;
    if (line_fits(poet, aim, verbs[k], *subject, *object, fillers, heard, clear, said, count, fitting > 1, &taken))
      found->items[found->count++] = Candidate{verbs[k], subject_noun, object_choice, taken};
  }
}

// Whether the noun carries the type.
bool noun_carries(const PhraseEntry& noun, int32_t type) {
  return std::find(noun.type_indices, noun.type_indices + noun.type_count, type) != noun.type_indices + noun.type_count;
}

// Up to `room` nouns of `type`, written for `person` when it is not -1,
// walked from a random start; returns how many.
int32_t nouns_of_type(const PoetData* poet, int32_t type, int32_t person, int32_t* out, int32_t room, Random* random) {
  int32_t count = 0;
  int32_t start = random_below(random, poet->noun_count);
  int32_t walk = std::min(poet->noun_count, most_entries_weighed);
  for (int32_t k = 0; k < walk && count < room; ++k) {
    int32_t noun = (start + k) % poet->noun_count;
    const PhraseEntry& entry = poet->nouns[noun];
    if (noun_carries(entry, type) && (person < 0 || person_of(entry.gender) == person)) out[count++] = noun;
  }
  return count;
}

// Whether the object `choice` would carry `type`: its quality's types where
// it has one, else its noun's.
bool object_carries(const PoetData* poet, const ObjectChoice& choice, int32_t type) {
  const PhraseEntry& entry =
      choice.type >= 0 ? poet->types[choice.type].qualities[choice.quality] : poet->nouns[choice.noun];
  return noun_carries(entry, type);
}

// Chooses line number `count` among those that end as `aim` asks, in the
// three steps; leaves the line as drawn where none does. The phrases,
// fillers, exclamation and said[count] are those of the line chosen.
const VerbEntry* aim_line(const PoetData* poet, const LineAim& aim, const VerbEntry* drawn, PhraseSlot* subject,
                          const Mention& previous_subject, PhraseSlot* object, const Mention& previous_object,
                          Random* random, LineSaid* said, int32_t count, Fillers* fillers, const char** exclamation) {
  {
    FillerSounds heard = hear_fillers(poet, *aim.sound, *subject, *object, *fillers);
    LineSound line = line_sound(*aim.sound, static_cast<int32_t>(drawn - poet->verbs), *subject, *fillers, heard);
    if (ends_right(aim, line.rhyme, line.word) && keeps_count(poet, aim, line.syllables, exclamation)) return drawn;
  }
  PhraseSlot drawn_subject = *subject;
  PhraseSlot drawn_object = *object;
  Candidates found;
  // Another verb for the phrases.
  weigh_verbs(poet, aim, subject, previous_subject, object, previous_object, said, count, *exclamation, -1, kept_object,
              &found);
  // A new object whose text ends right: a noun, or a quality with a noun
  // that carries its type; the objects found are kept for the last step.
  // A letter's rhyme lists what ends in it; any other aim walks the nouns.
  const RhymeEnding* listed = nullptr;
  int32_t listed_count = 0;
  if (aim.rhymes && aim.rhyme >= 0) {
    listed = aim.sound->endings + aim.sound->ending_starts[aim.rhyme];
    listed_count = aim.sound->ending_starts[aim.rhyme + 1] - aim.sound->ending_starts[aim.rhyme];
  }
  ObjectChoice rhyming[most_candidates];
  int32_t rhyming_count = 0;
  if (found.count == 0) {
    auto text_ends_right = [&](const TextSound& text) {
      return !aim.rhymes ||
             ends_right(aim, text.rhyme, std::string_view(text.last_word, static_cast<size_t>(text.last_word_length)));
    };
    auto add_quality = [&](int32_t type, int32_t q) {
      int32_t owner;
      if (nouns_of_type(poet, type, -1, &owner, 1, random) == 1) rhyming[rhyming_count++] = {owner, type, q};
    };
    if (listed != nullptr) {
      int32_t at = listed_count > 0 ? random_below(random, listed_count) : 0;
      for (int32_t k = 0; k < listed_count && rhyming_count < most_candidates;
           ++k, at = at + 1 == listed_count ? 0 : at + 1) {
        const RhymeEnding& ending = listed[at];
        if (ending.kind == RhymeEnding::noun && text_ends_right(aim.sound->nouns[ending.index].roles[role_object]))
          rhyming[rhyming_count++] = {ending.index, -1, -1};
        if (ending.kind == RhymeEnding::quality &&
            text_ends_right(aim.sound->qualities[ending.detail][ending.index].roles[role_object]))
          add_quality(ending.detail, ending.index);
      }
    } else {
      int32_t noun = random_below(random, poet->noun_count);
      int32_t walk = std::min(poet->noun_count, most_entries_weighed);
      for (int32_t k = 0; k < walk && rhyming_count < most_candidates;
           ++k, noun = noun + 1 == poet->noun_count ? 0 : noun + 1)
        if (text_ends_right(aim.sound->nouns[noun].roles[role_object])) rhyming[rhyming_count++] = {noun, -1, -1};
      for (int32_t type = 0; type < poet->type_count && rhyming_count < most_candidates && aim.rhymes; ++type)
        for (int32_t q = 0; q < poet->types[type].quality_count && rhyming_count < most_candidates; ++q)
          if (text_ends_right(aim.sound->qualities[type][q].roles[role_object])) add_quality(type, q);
    }
    for (int32_t k = 0; k < rhyming_count && found.count < most_candidates; ++k) {
      place_object(poet, object, rhyming[k]);
      if (!phrases_fit(poet, *subject, *object)) continue;
      weigh_verbs(poet, aim, subject, previous_subject, object, previous_object, said, count, *exclamation, -1,
                  rhyming[k], &found);
    }
    *object = drawn_object;
    if (!aim.rhymes) rhyming_count = 0;
  }
  // A verb that ends right with new nouns of its types: by its own last
  // words, or by an object whose text ends right.
  if (found.count == 0 && aim.rhymes) {
    struct Tail {
      int32_t verb;
      int32_t person;
      ObjectChoice object;  // the object it must have, or kept_object for any of its type
    } tails[most_candidates];
    int32_t tail_count = 0;
    auto add_tail = [&](int32_t verb, int32_t person) {
      const VerbSound& heard = verb_sound(*aim.sound, verb, false, static_cast<Person>(person));
      std::string_view word(heard.tail.last_word, static_cast<size_t>(heard.tail.last_word_length));
      if (heard.ends_in < 0 && ends_right(aim, heard.tail.rhyme, word))
        tails[tail_count++] = Tail{verb, person, kept_object};
    };
    if (listed != nullptr) {
      for (int32_t k = 0; k < listed_count && tail_count < most_candidates; ++k)
        if (listed[k].kind == RhymeEnding::verb_tail) add_tail(listed[k].index, listed[k].detail);
    } else {
      int32_t verb = random_below(random, poet->verb_count);
      int32_t walk = std::min(poet->verb_count, most_entries_weighed);
      for (int32_t k = 0; k < walk && tail_count < most_candidates;
           ++k, verb = verb + 1 == poet->verb_count ? 0 : verb + 1)
        for (int32_t person = 0; person < person_count && tail_count < most_candidates; ++person)
          add_tail(verb, person);
    }
    // The templates that end in their object, with each object that ends right.
    for (int32_t k = 0; k < aim.sound->object_ending_count && rhyming_count > 0 && tail_count < most_candidates; ++k) {
      int32_t verb = aim.sound->object_endings[k] / person_count;
      int32_t person = aim.sound->object_endings[k] % person_count;
      for (int32_t n = 0; n < rhyming_count && tail_count < most_candidates; ++n)
        if (object_carries(poet, rhyming[n], poet->verbs[verb].object_type))
          tails[tail_count++] = Tail{verb, person, rhyming[n]};
    }
    for (int32_t tries = 0; tries < most_tail_tries && tail_count > 0 && found.count == 0; ++tries) {
      const Tail& tail = tails[random_below(random, tail_count)];
      const VerbEntry& verb = poet->verbs[tail.verb];
      int32_t subjects[most_candidates], objects[most_candidates];
      int32_t subject_count = nouns_of_type(poet, verb.subject_type, tail.person, subjects, most_candidates, random);
      if (subject_count == 0) continue;
      ObjectChoice o = tail.object;
      if (o.noun < 0) {
        int32_t object_count = nouns_of_type(poet, verb.object_type, -1, objects, most_candidates, random);
        if (object_count == 0) continue;
        o = ObjectChoice{objects[random_below(random, object_count)], -1, -1};
      }
      int32_t s = subjects[random_below(random, subject_count)];
      place_noun(poet, subject, s);
      place_object(poet, object, o);
      Fillers tried;
      bool clear = fill(&tried, subject, previous_subject, object, previous_object, true);
      FillerSounds heard = hear_fillers(poet, *aim.sound, *subject, *object, tried);
      const char* taken = *exclamation;
      if (line_fits(poet, aim, tail.verb, *subject, *object, tried, heard, clear, said, count, true, &taken))
        found.items[found.count++] = Candidate{tail.verb, s, o, taken};
      *subject = drawn_subject;
      *object = drawn_object;
    }
  }
  const VerbEntry* verb = drawn;
  if (found.count > 0) {
    const Candidate& chosen = found.items[random_below(random, found.count)];
    if (chosen.subject_noun >= 0) place_noun(poet, subject, chosen.subject_noun);
    if (chosen.object.noun >= 0) place_object(poet, object, chosen.object);
    verb = &poet->verbs[chosen.verb];
    *exclamation = chosen.exclamation;
  }
  // The phrases' buffers hold the last phrases weighed: they are written
  // again for the line chosen.
  fill(fillers, subject, previous_subject, object, previous_object, true);
  said[count] =
      LineSaid{verb, role_said(*subject, fillers->pronoun_subject), role_said(*object, fillers->pronoun_object)};
  return verb;
}

// The aim of line number `line` of a poem, from its scheme and count and
// what the scheme has given so far.
LineAim line_aim(const Metre& metre, const SchemeState& state, int32_t line) {
  LineAim aim{metre.sound, false, -1, metre.scheme, 0, &state, metre.least_syllables, metre.most_syllables};
  if (metre.scheme_length == 0) return aim;
  aim.position = line % metre.scheme_length;
  char letter = metre.scheme[aim.position];
  if (letter == '-') return aim;
  aim.rhymes = true;
  aim.rhyme = state.rhymes[letter - 'a'];
  return aim;
}

// Keeps what line number `line`, heard as `heard`, gives the scheme.
void keep_line(const Metre& metre, SchemeState* state, int32_t line, const LineSound& heard) {
  if (metre.scheme_length == 0) return;
  int32_t position = line % metre.scheme_length;
  char letter = metre.scheme[position];
  state->words[position] = heard.word;
  if (letter == '-' || state->rhymes[letter - 'a'] >= 0 || heard.rhyme < 0) return;
  state->rhymes[letter - 'a'] = heard.rhyme;
  state->used[state->letters_taken++ % most_scheme_letters] = heard.rhyme;
  state->used_count = std::min(state->letters_taken, most_scheme_letters);
}

// The verb of line number `line` of a poem with a metre, chosen among those
// that end as its aim asks from the fluent line drawn (aim_line); keeps what
// it gives the scheme.
const VerbEntry* line_by_sound(const PoetData* poet, const Metre& metre, SchemeState* scheme, const VerbEntry* drawn,
                               PhraseSlot* subject, const Mention& previous_subject, PhraseSlot* object,
                               const Mention& previous_object, Random* random, LineSaid* said, int32_t line,
                               Fillers* fillers, const char** exclamation) {
  if (metre.scheme_length > 0 && line % metre.scheme_length == 0) std::fill(scheme->rhymes, scheme->rhymes + 26, -1);
  LineAim aim = line_aim(metre, *scheme, line);
  const VerbEntry* verb = aim_line(poet, aim, drawn, subject, previous_subject, object, previous_object, random, said,
                                   line, fillers, exclamation);
  FillerSounds heard = hear_fillers(poet, *metre.sound, *subject, *object, *fillers);
  keep_line(metre, scheme, line,
            line_sound(*metre.sound, static_cast<int32_t>(verb - poet->verbs), *subject, *fillers, heard));
  return verb;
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
  Mention previous_subject{-1, nullptr};
  Mention previous_object{-1, nullptr};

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
    previous_subject = Mention{subject.noun_index, subject.quality};
    previous_object = Mention{object.noun_index, object.quality};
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
