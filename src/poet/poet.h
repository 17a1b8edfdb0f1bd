// Poet data: the vocabulary records, the pronoun table, the loader that
// reads, cleans and parses a poet file into them, and the vocabulary check.
#pragma once

#include <cstdint>

#include "poet/verb_index.h"

// A gender code 0 to 5: he, she, it, they, i, we.
using Gender = int32_t;

// One verb: its template and the types its subject and object must carry.
struct VerbEntry {
  char* template_text;   // always holds "*sub" and "*obj" once loaded
  int32_t subject_type;  // index into PoetData::types
  int32_t object_type;   // index into PoetData::types
  int32_t line_number;   // of the verb line in the file as written, from 1
  bool added_subject;    // "*sub " was put in front of the line's text
  bool added_object;     // " *obj" was put after it
};

// One noun, or one quality: its phrase, gender and types.
struct NounEntry {
  char* text;  // the line's characters before its first "("
  Gender gender;
  int32_t type_count;
  int32_t* type_indices;        // distinct and ascending
  int32_t line_number;          // of the line in the file as written, from 1
  int32_t declared_type_count;  // the line's slashes less one
};

// One type, with the qualities listed under it.
struct TypeEntry {
  int32_t quality_count;
  NounEntry* qualities;       // null while quality_count is 0
  char* name;                 // as written in the file, both slashes included
  int32_t naming_lines;       // lines of the whole file that hold the name
  int32_t line_number;        // the first of them, in the file as written
  int32_t group_line_number;  // the type line of its quality group, or 0
};

// The whole vocabulary; every count is at least 1 after a successful load,
// and nothing changes once it is loaded.
struct PoetData {
  int32_t verb_count;
  VerbEntry* verbs;
  int32_t noun_count;
  NounEntry* nouns;
  int32_t exclamation_count;
  char** exclamations;
  int32_t type_count;
  TypeEntry* types;  // in reverse order of first appearance in the file
  VerbIndex verb_index;
};

// Rows of the pronoun table.
enum PronounRow { pronoun_subject, pronoun_object, pronoun_possessive, pronoun_reflexive };

// The 4 x 6 pronoun forms, row after row; entry row * 6 + gender.
struct PronounTable {
  const char* forms[24];
};

extern const PronounTable pronoun_table;

/// Returns the pronoun form of `row` for `gender`.
inline const char* pronoun(PronounRow row, Gender gender) { return pronoun_table.forms[row * 6 + gender]; }

/// Returns the vocabulary of the named poet file. Every fault is reported and
/// ends the program through quit_program; it never returns null.
PoetData* load_poet(const char* file_name);

/// Returns the vocabulary held in `size` bytes of memory, loaded exactly as a
/// file of those bytes would be; ends the program like load_poet on a fault.
PoetData* load_poet_bytes(const char* bytes, int64_t size);

/// Prints the counts of the vocabulary, then one line for each part of it that
/// can never appear or looks like a slip, by line number, then "N findings".
void print_vocabulary_check(const PoetData* poet);
