// Poet data: the records of a loaded vocabulary, which nothing changes once
// it is loaded (poet/loader.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "poet/forms.h"
#include "poet/placeholders.h"
#include "poet/pronouns.h"
#include "poet/verb_index.h"

// One verb: its template and the types its subject and object must carry.
struct VerbEntry {
  char* template_text;   // always holds "*sub" and "*obj" once loaded
  int32_t subject_type;  // index into PoetData::types
  int32_t object_type;   // index into PoetData::types
  int32_t line_number;   // of the verb line in the file as written, from 1
  int32_t first_piece;   // of its prepared template in PoetData::template_pieces, or -1
  bool added_subject;    // "*sub " was put in front of the line's text
  bool added_object;     // " *obj" was put after it
  bool one_pass;         // its lines may be written in one pass (see choose_line_writers)
};

// One noun, or one quality: its phrase, gender and types. The records lie in
// arrays that never move; a record of 32 bytes keeps its text's length, which
// every exact line copies (without it, 23 instructions a line more for its
// strlen), and the type of an entry that carries one.
struct PhraseEntry {
  char* text;             // the line's characters before its first "("
  int32_t* type_indices;  // distinct and ascending: &inline_type, or an array of their own
  int32_t length;         // of text
  Gender gender;
  int32_t type_count;
  int32_t inline_type;  // the type of an entry that carries one
};

// The texts of a noun or quality with form groups, by Role: for the
// subject, for the object, and a noun's possessive ("the cattle's"), or null
// where it gives none (poet/forms.h).
struct PhraseForms {
  const char* texts[3];
};

// The places of a verb's object, by VerbForms's first index: as a phrase, or
// as a pronoun where its "{*obj}" stands.
constexpr int32_t object_placings = 2;

// The templates of a verb with form groups, as the fluent composer writes
// them: by whether the object is a pronoun ("{*obj}" places it), then by the
// Person of its subject; each with its prepared pieces and writer, as the
// verb's own template has.
struct VerbForms {
  char* templates[object_placings][person_count];
  int32_t first_pieces[object_placings][person_count];
  bool one_pass[object_placings][person_count];
};

// One type, with the qualities listed under it.
struct TypeEntry {
  int32_t quality_count;
  PhraseEntry* qualities;      // null while quality_count is 0
  char* name;                  // as written in the file, both slashes included
  int32_t naming_lines;        // lines of the whole file that hold the name
  int32_t line_number;         // the first of them, in the file as written
  int32_t group_line;          // the line table's index of its quality group's type line, or -1
  PhraseForms* quality_forms;  // by quality, where one of them holds forms; else null
};

// Bytes in the buffer that holds one whole poem, its line breaks and
// terminator included: the composer writes into one, and the check holds
// every verb to it.
constexpr int64_t poem_buffer_size = 64000;

// The whole vocabulary; every count is at least 1 after a successful load,
// and nothing changes once it is loaded.
struct PoetData {
  int32_t verb_count;
  VerbEntry* verbs;
  int32_t noun_count;
  PhraseEntry* nouns;
  int32_t exclamation_count;
  char** exclamations;
  int32_t type_count;
  TypeEntry* types;  // in reverse order of first appearance in the file
  VerbIndex verb_index;
  TemplatePiece* template_pieces;  // the prepared templates of all verbs, one after another
  int64_t longest_quality_text;    // of all qualities' texts
  bool phrases_hold_star;          // some noun, quality or exclamation holds a "*"
  VerbForms* verb_forms;           // by verb, where some verb holds forms; else null
  PhraseForms* noun_forms;         // by noun, where some noun holds forms; else null
  int64_t longest_possessive;      // of the nouns' possessive forms; 0 for none
  const char* voice;               // the espeak-ng voice its "&VOICE" line names, or null
};
