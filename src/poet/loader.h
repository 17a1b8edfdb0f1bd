// The loader: reads a poet file whole and turns its text into a vocabulary,
// or into the faults that keep it from loading.
#pragma once

#include <cstdint>

#include "poet/faults.h"
#include "poet/line_table.h"

struct PoetData;
struct Session;

// Whether the file begins as UTF-16 text does: with its byte-order mark, or
// with two characters of ASCII, each beside a NUL byte.
enum class Utf16 : int32_t { none, little_endian, big_endian };

// A quality group as the loader read it: its type line, the type that line
// names, and the quality lines under it.
struct QualityGroup {
  int32_t line;           // the line table's index of its type line
  int32_t type;           // the type it names, or -1 when it names none
  int32_t quality_count;  // the lines after it that hold a "("
};

// What the loader found of the file's groups, for the check: the lines it
// read as type lines, and which entries name a type twice.
struct GroupLines {
  int32_t* verb_type_lines = nullptr;  // the line table's index of each line of the verbs section that holds a slash
  int32_t verb_type_line_count = 0;
  QualityGroup* quality_groups = nullptr;  // in the order of the file
  int32_t quality_group_count = 0;
  bool* repeats_a_type = nullptr;  // by line table index: a noun or quality line that names a type twice
};

// What a load gives. The records are in the session's arena; the line table
// and the faults are in its scratch, which the caller gives back once it is
// done with them.
//
// Without faults `poet` is the whole vocabulary, ready to compose from. With
// faults it holds what could be read, for the check: the sections that could
// be found, each faulty entry kept as it was read but without its types (a
// noun or quality with no types, the verbs of a faulty type line with the
// types -1); it has its verb index when every entry has its types.
struct Load {
  PoetData* poet;
  Faults faults;
  LineTable lines;       // the cleaned file; no lines when it could not be read
  GroupLines groups;     // in the scratch, like the line table
  int64_t size = 0;      // of the file, in bytes
  int64_t nul_at = -1;   // the byte of the file where a NUL byte ends its text, from 0, or -1
  int32_t nul_line = 0;  // the line of the file it stands on, from 1
  Utf16 utf16 = Utf16::none;
};

/// Loads the poet file at `path`, read to its end: a pipe, a device or a
/// process substitution loads as a regular file of the same bytes. Ends the
/// call only when memory cannot be had.
Load load_poet_file(Session* session, const char* path);

/// Loads a poet file held in `size` bytes of memory, exactly as a file of
/// those bytes would load.
Load load_poet_bytes(Session* session, const char* bytes, int64_t size);
