// Poem composition: the line composer, placeholder substitution and wrapping.
#pragma once

#include <cstddef>
#include <cstdint>

#include "poet/poet.h"

// The composer's working record for one phrase, subject or object.
struct PhraseSlot {
  int32_t noun_index;  // index of `noun` in PoetData::nouns; -1 for none
  const NounEntry* noun;
  const NounEntry* quality;  // attached quality, or null
  char* phrase;              // receives the text that stands for the slot
  Gender pronoun_gender;     // the quality's gender if attached, else the noun's
  Gender noun_gender;        // always the noun's own gender
  int32_t type_count;        // the quality's types if attached, else the noun's
  const int32_t* type_indices;
};

/// Returns one draw of the generator modulo n. REQUIRES: n >= 1.
int32_t random_below(int32_t n);

/// Recomputes the slot's genders and types from its noun and quality.
void refresh_slot(PhraseSlot* slot);

/// Gives the slot a random noun and no quality (one draw).
void pick_noun(const PoetData* poet, PhraseSlot* slot);

/// Attaches a random quality of one of the noun's own types (one or two
/// draws); ends the program if the noun has no types.
void pick_quality(const PoetData* poet, PhraseSlot* slot);

/// Returns how many verbs fit the two phrases: a verb fits when the subject
/// carries its subject type and the object its object type.
int32_t count_fitting_verbs(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object);

/// Returns the index in PoetData::verbs of the n-th fitting verb in array
/// order. REQUIRES: 1 <= n <= count_fitting_verbs.
int32_t nth_fitting_verb(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object, int32_t n);

/// The same two answers found by walking every verb, as the index must give them.
int32_t count_fitting_verbs_by_walk(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object);
int32_t nth_fitting_verb_by_walk(const PoetData* poet, const PhraseSlot& subject, const PhraseSlot& object, int32_t n);

/// Writes one poem of lines_per_poem lines, wrapped to chars_per_line, into
/// the poem buffer of poem_buffer_size bytes. A line that would not fit is
/// left out and ends the poem after the last whole line.
void compose_poem(char* poem_buffer, const PoetData* poet);

/// Returns the length of the longest phrase the vocabulary can produce.
int64_t longest_phrase(const PoetData* poet);

/// Replaces every occurrence of `placeholder` (never empty) in `text`, in
/// place, searching again from each replacement's second character. Returns
/// false, having written nothing past text + room, when the result with its
/// terminator would need more than `room` bytes.
bool replace_placeholder(const char* placeholder, const char* replacement, char* text, size_t room);

/// Breaks `line` at spaces so its pieces fit chars_per_line, indenting each
/// continuation by four spaces. Returns false, leaving the line unchanged,
/// when the wrapped line with its terminator would need more than `room` bytes.
bool wrap_lines(char* line, size_t room);
