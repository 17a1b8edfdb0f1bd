// Poet data: the vocabulary records, the pronoun table, the loader that
// reads, cleans and parses a poet file into them, and the vocabulary check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "poet/line_table.h"
#include "poet/verb_index.h"

// A gender code 0 to 5: he, she, it, they, i, we.
using Gender = int32_t;

// The five placeholders of a template, in the order the composer replaces them.
enum Placeholder { placeholder_sub, placeholder_psub, placeholder_ref, placeholder_obj, placeholder_pobj };

inline constexpr const char* placeholder_names[5] = {"*sub", "*psub", "*ref", "*obj", "*pobj"};

// The lengths of the placeholders, measured once by the compiler.
struct PlaceholderLengths {
  int32_t lengths[5];
};

constexpr PlaceholderLengths measure_placeholders() {
  PlaceholderLengths measured{};
  for (int k = 0; k < 5; ++k)
    measured.lengths[k] = static_cast<int32_t>(std::char_traits<char>::length(placeholder_names[k]));
  return measured;
}

inline constexpr PlaceholderLengths placeholder_lengths = measure_placeholders();

/// Returns the length of a placeholder, by Placeholder.
constexpr int32_t placeholder_length(int32_t placeholder) { return placeholder_lengths.lengths[placeholder]; }

// One piece of a prepared template: literal bytes, then a placeholder or the
// end of the template. Four bytes, since a vocabulary has millions of them.
struct TemplatePiece {
  uint32_t literal_length : 29;
  uint32_t placeholder : 3;  // a Placeholder, or template_end
};

constexpr uint32_t template_end = 7;

// Literal runs of a piece are shorter than this; a verb with a longer one
// (half a gigabyte) is written by the replacements.
constexpr int64_t piece_literal_limit = int64_t{1} << 29;

// One verb: its template and the types its subject and object must carry.
struct VerbEntry {
  char* template_text;   // always holds "*sub" and "*obj" once loaded
  int32_t subject_type;  // index into PoetData::types
  int32_t object_type;   // index into PoetData::types
  int32_t line_number;   // of the verb line in the file as written, from 1
  int32_t first_piece;   // of its prepared template in PoetData::template_pieces, or -1
  bool added_subject;    // "*sub " was put in front of the line's text
  bool added_object;     // " *obj" was put after it
  bool one_pass;         // its lines may be written in one pass (see prepare_templates)
};

// One noun, or one quality: its phrase, gender and types. The records lie in
// arrays that never move, and a record of 32 bytes keeps a short type list in
// itself, so that drawing a noun reads one cache line in the common case.
struct NounEntry {
  char* text;             // the line's characters before its first "("
  int32_t* type_indices;  // distinct and ascending: inline_types, or a tracked array
  Gender gender;
  int32_t type_count;
  int32_t inline_types[2];  // the types of an entry that carries at most two
};

// One type, with the qualities listed under it.
struct TypeEntry {
  int32_t quality_count;
  NounEntry* qualities;  // null while quality_count is 0
  char* name;            // as written in the file, both slashes included
  int32_t naming_lines;  // lines of the whole file that hold the name
  int32_t line_number;   // the first of them, in the file as written
  int32_t group_line;    // the line table's index of its quality group's type line, or -1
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
  NounEntry* nouns;
  int32_t exclamation_count;
  char** exclamations;
  int32_t type_count;
  TypeEntry* types;  // in reverse order of first appearance in the file
  VerbIndex verb_index;
  TemplatePiece* template_pieces;  // the prepared templates of all verbs, one after another
  LineTable lines;                 // the cleaned file, which tells where each entry came from
  int64_t longest_quality_text;    // of all qualities' texts
  bool phrases_hold_star;          // some noun, quality or exclamation holds a "*"
};

// Rows of the pronoun table.
enum PronounRow { pronoun_subject, pronoun_object, pronoun_possessive, pronoun_reflexive };

// The 4 x 6 pronoun forms, row after row; entry row * 6 + gender.
struct PronounTable {
  const char* forms[24];
};

inline constexpr PronounTable pronoun_table = {{
    "he",      "she",     "it",     "they",       "i",      "we",         // subject
    "him",     "her",     "it",     "them",       "me",     "us",         // object
    "his",     "her",     "its",    "their",      "my",     "our",        // possessive
    "himself", "herself", "itself", "themselves", "myself", "ourselves",  // reflexive
}};

/// Returns the pronoun form of `row` for `gender`.
inline const char* pronoun(PronounRow row, Gender gender) { return pronoun_table.forms[row * 6 + gender]; }

// The lengths of the forms, in the table's order, measured once by the compiler.
struct PronounLengths {
  uint8_t lengths[24];
};

constexpr PronounLengths measure_pronouns() {
  PronounLengths measured{};
  for (int i = 0; i < 24; ++i)
    measured.lengths[i] = static_cast<uint8_t>(std::char_traits<char>::length(pronoun_table.forms[i]));
  return measured;
}

inline constexpr PronounLengths pronoun_lengths = measure_pronouns();

/// Returns the length of the pronoun form of `row` for `gender`.
inline size_t pronoun_length(PronounRow row, Gender gender) { return pronoun_lengths.lengths[row * 6 + gender]; }

struct Findings;
struct Session;

/// Returns the vocabulary of the named poet file, in tracked blocks of
/// `session`. Every fault is written to the session and ends the call
/// through quit_program; it never returns null. With a report, for -C, the
/// faults are added to it instead, as findings: those of one entry let the
/// load go on (the entry kept without types), those that leave a section
/// unreadable end the check after the sections, those of the file as a whole
/// at once; ends through end_check.
PoetData* load_poet(Session* session, const char* file_name, Findings* report = nullptr);

/// Returns the vocabulary held in `size` bytes of memory, loaded exactly as a
/// file of those bytes would be, faults and all.
PoetData* load_poet_bytes(Session* session, const char* bytes, int64_t size, Findings* report = nullptr);

/// Adds to `findings` each part of the vocabulary that can never appear or
/// looks like a slip, then writes its counts and every finding by line
/// number, then "1 finding" or "N findings". REQUIRES: the vocabulary loaded
/// with `findings` as its report.
void write_vocabulary_check(Session* session, const PoetData* poet, Findings* findings);
