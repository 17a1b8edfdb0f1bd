// Poet data: the vocabulary records, the pronoun table, and the loader that
// reads, cleans and parses a poet file into them.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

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

// The verbs of one pair of subject and object type, within VerbIndex::verbs.
struct VerbPair {
  int64_t key;    // subject_type * type_count + object_type; -1 for an empty slot
  int32_t first;  // position of its first verb in VerbIndex::verbs
  int32_t count;
};

// The verbs grouped by their pair of types, each group in array order, and a
// table from a pair's key to its group: open addressing, or, when every key
// has a slot of its own, the slot numbered by the key.
struct VerbIndex {
  int64_t slot_mask;  // the slot count, a power of two, less one
  bool direct;        // slot `key` holds the pair of that key
  VerbPair* slots;
  int32_t* verbs;
};

// The whole vocabulary; every count is at least 1 after a successful load.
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

// A type's name (slashes included) to its index in PoetData::types: an
// open-addressing table whose names point into the loaded text.
struct TypeLookup {
  struct Slot {
    const char* name;  // null for an empty slot
    uint32_t length;
    int32_t index;
    uint64_t key;  // the name packed or hashed into 64 bits
  };
  std::vector<Slot> slots;  // a power of two in number, at most half full
  size_t count = 0;
};

/// Returns the index stored for `name`, storing `index` first when the name is
/// new, and whether it was new. The name's bytes must outlive the lookup.
std::pair<int32_t*, bool> add_type_name(TypeLookup& lookup, std::string_view name, int32_t index);

/// Returns the index of the type called `name`, or -1 when there is none.
int32_t find_type(const TypeLookup& lookup, std::string_view name);

/// Returns the vocabulary of the named poet file. Every fault is reported and
/// ends the program through quit_program; it never returns null.
PoetData* load_poet(const char* file_name);

/// Returns the vocabulary held in `size` bytes of memory, loaded exactly as a
/// file of those bytes would be; ends the program like load_poet on a fault.
PoetData* load_poet_bytes(const char* bytes, int64_t size);

/// Returns the index of the first line equal to `marker`, or line_count.
int32_t find_line(char* const* lines, int32_t line_count, const char* marker);

/// Fills `entry` from a noun or quality line, finding its types through the
/// lookup of the loaded types. A malformed line prints its fault and ends the
/// program through quit_program("It went wrong\n").
void parse_noun_line(const char* line, NounEntry* entry, const TypeLookup& lookup);

/// Returns the group of verbs whose types are the pair, or null when none is.
const VerbPair* find_verb_pair(const PoetData* poet, int32_t subject_type, int32_t object_type);

/// Prints the counts of the vocabulary, then one line for each part of it that
/// can never appear or looks like a slip, by line number, then "N findings".
void print_vocabulary_check(const PoetData* poet);

/// Returns a tracked copy of `text`; ends the program if none can be had.
char* duplicate_string(const char* text);
