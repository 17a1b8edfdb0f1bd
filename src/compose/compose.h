// Poem composition: the line composer, the choice of a fitting verb, and the
// in-place edits of a line (placeholder substitution and wrapping).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "poet/forms.h"
#include "poet/poet.h"

struct PoetSound;
struct Random;
struct Session;

// The composer's working record for one phrase, subject or object.
struct PhraseSlot {
  int32_t noun_index;  // index of `noun` in PoetData::nouns; -1 for none
  const PhraseEntry* noun;
  const PhraseEntry* quality;  // attached quality, or null
  char* phrase;                // receives the slot's phrase when it is a possessive and a quality
  Gender pronoun_gender;       // the quality's gender if attached, else the noun's
  Gender noun_gender;          // always the noun's own gender
  int32_t type_count;          // the quality's types if attached, else the noun's
  const int32_t* type_indices;
  const PhraseForms* forms;       // of the quality's text if attached, else the noun's; null without forms
  const PhraseForms* noun_forms;  // always the noun's own; null without forms
};

// What a phrase named on the line before: its noun (null for none) and
// quality. A phrase that names the same again is written as its pronoun.
struct Mention {
  const PhraseEntry* noun;
  const PhraseEntry* quality;
};

// The two buffers a phrase made of a possessive form and a quality is written
// into, each phrase_buffer_size bytes.
struct PhraseBuffers {
  char* subject;
  char* object;
};

/// Returns the size of each phrase buffer for the vocabulary: the longest
/// possessive pronoun or noun's possessive form, a space, its longest quality
/// and the terminator, and never
/// less than 256 bytes, so that no phrase is ever cut.
int64_t phrase_buffer_size(const PoetData* poet);

/// Returns the two phrase buffers for the vocabulary, subject first, from the
/// session's arena; ends the call, with the buffer's own message, when one
/// cannot be had.
PhraseBuffers new_phrase_buffers(Session* session, const PoetData* poet);

/// Gives the slot a random noun and no quality (one draw).
void pick_noun(const PoetData* poet, PhraseSlot* slot, Random* random);

/// Attaches a random quality of one of the noun's own types (one or two
/// draws).
void pick_quality(const PoetData* poet, PhraseSlot* slot, Random* random);

/// Returns whether some verb fits the two phrases' types.
bool phrases_fit(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object);

/// Draws a new noun for the subject, then one for the object, until some verb
/// fits the two; the phrases then have no quality. Returns the pairs drawn.
/// REQUIRES: some pair of nouns fits a verb, as every loaded vocabulary
/// ensures.
int32_t draw_new_nouns(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random);

// A verb drawn from those that fit two phrases, and how many fit.
struct VerbChoice {
  const VerbEntry* verb;
  int32_t fitting;
};

/// Writes the indices of the verbs that fit the two phrases, in file order,
/// at `out`, up to `room` of them, and returns how many it wrote.
int32_t fitting_verbs(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object, int32_t* out,
                      int32_t room);

/// Gives the slot noun `noun` and no quality, as pick_noun does for a draw.
void place_noun(const PoetData* poet, PhraseSlot* slot, int32_t noun);

/// Attaches quality `quality` of type `type` to the slot's noun, which
/// carries that type, as pick_quality does for a draw.
void place_quality(const PoetData* poet, PhraseSlot* slot, int32_t type, int32_t quality);

/// Returns a random verb that fits the two phrases: the n-th fitting verb in
/// file order for a draw of n below their count. While none fits, both
/// phrases first get new nouns (draw_new_nouns).
VerbChoice choose_verb(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random);

/// The same choice for two phrases that some verb fits, as a fluent line's
/// are once drawn: it does not ask again. REQUIRES: phrases_fit.
VerbChoice choose_fitting_verb(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random);

// What a fluent poem keeps of each line so far, to find a line that reads or
// says again what an earlier one did: its verb, its exclamation, and for
// each role the entry behind it (the quality if the phrase has one, else the
// noun), the gender of the owner its possessive names, and whether it was
// written as a pronoun.
struct RoleSaid {
  const PhraseEntry* entry;
  Gender owner;
  bool pronoun;
};

struct LineSaid {
  const VerbEntry* verb;
  RoleSaid subject;
  RoleSaid object;
  const char* exclamation;  // null for none
};

// A poem's lines are two bytes at least (",\n"): so many fit in a poem.
constexpr int32_t most_lines = static_cast<int32_t>(poem_buffer_size / 2);

/// Returns room for what a fluent poem keeps of its lines, most_lines of
/// them, from the session's arena; ends the call when it cannot be had.
LineSaid* new_lines_said(Session* session);

// What the lines of a poem must end in and how long they may be: a rhyme
// scheme, letters a-z naming the lines that rhyme with each other and '-' a
// free line, repeated over the poem with new rhymes each time; and a count
// of syllables. Both are heard in the vocabulary's sound.
struct Metre {
  const PoetSound* sound;
  const char* scheme;  // "" for none
  int32_t scheme_length;
  int32_t least_syllables;  // 0 and 0: any count
  int32_t most_syllables;
};

/// Writes one poem of `lines_per_poem` lines, wrapped to `width` columns,
/// into the poem buffer of poem_buffer_size bytes, and returns its length;
/// nothing for 0 or fewer lines. A line that would not fit is left out and
/// ends the poem after the last whole line, which then ends with a full stop.
/// A `fluent` poem keeps what its lines say in `said` (most_lines records,
/// unread otherwise) and is written by the rules of a fluent line: each verb
/// and phrase in the form of its subject's person and its role, "I" with its
/// capital, no two pronouns of one gender, and no line that breaks a rule of
/// what a line may say (composer.cpp). Writes to nothing but the buffers and
/// `random`: the vocabulary is only read, so that several calls may compose
/// from it at once. With a `metre` (null for none) the poem is fluent and
/// each line is chosen among those that end as its scheme and count ask,
/// where some can (composer.cpp).
size_t compose_poem(char* poem_buffer, const PoetData* poet, PhraseBuffers phrases, Random* random,
                    int32_t lines_per_poem, int32_t width, bool fluent, LineSaid* said, const Metre* metre = nullptr);

// What fills a line's placeholders, by Placeholder: the subject phrase, its
// possessive and reflexive pronouns, the object phrase and its possessive;
// and whether the object and the subject are written as their pronouns (a
// fluent line places a pronoun object by its verb's "{*obj}").
struct Fillers {
  const char* texts[5];
  size_t lengths[5];
  bool pronoun_object;
  bool pronoun_subject;
};

/// Copies `length` bytes of `text` to `out`; returns the end of the copy.
inline char* append(char* out, const char* text, size_t length) {
  std::memcpy(out, text, length);
  return out + length;
}

/// Writes one line at `line`, NUL-terminated: the exclamation (or none), a
/// space and the template, then ",\n"; the five placeholder kinds replaced in
/// turn by replace_placeholder; a capital first letter; and the wrapping to
/// `width`. Returns the line's length, or 0, having written nothing past
/// line + room, when any step would need more than `room` bytes.
size_t write_line_by_replacements(char* line, size_t room, const char* exclamation, const char* template_text,
                                  const Fillers& fillers, int32_t width);

/// Writes the same line, and gives the same answer, by copying the pieces of
/// the prepared template and the fillers in one pass. REQUIRES: the verb's
/// one_pass, and `pieces` its prepared template.
size_t write_line_in_one_pass(char* line, size_t room, const char* exclamation, const char* template_text,
                              const TemplatePiece* pieces, const Fillers& fillers, int32_t width);

/// Replaces every occurrence of `placeholder` (never empty) in `text`, in
/// place, searching again from each replacement's second character. Returns
/// false, having written nothing past text + room, when the result with its
/// terminator would need more than `room` bytes.
bool replace_placeholder(const char* placeholder, const char* replacement, char* text, size_t room);

/// Makes the first character of the NUL-terminated `line` of `length` bytes
/// a capital: "a" to "z" less 32, a UTF-8 letter its title case, whose
/// encoding may be longer or shorter; anything else stays. Returns the new
/// length, or 0, having written nothing past line + room, when the line with
/// its terminator would then need more than `room` bytes.
size_t capitalise(char* line, size_t length, size_t room);

/// Breaks the NUL-terminated `line` of `length` bytes at spaces so its
/// pieces fit `width` display columns (a byte that begins no UTF-8
/// character takes one), indenting each continuation by four spaces. Returns
/// the wrapped length, or 0, leaving the line unchanged, when the wrapped line
/// with its terminator would need more than `room` bytes.
size_t wrap_lines(char* line, size_t length, int32_t width, size_t room);
