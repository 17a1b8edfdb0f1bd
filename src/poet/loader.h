// The loader: reads a poet file whole and turns its text into a vocabulary,
// or into the faults that keep it from loading.
#pragma once

#include <cstdint>

#include "poet/faults.h"
#include "poet/line_table.h"

struct PoetData;
struct Session;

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
  int64_t size = 0;      // of the file, in bytes
  int64_t nul_at = -1;   // the byte of the file where a NUL byte ends its text, from 0, or -1
  int32_t nul_line = 0;  // the line of the file it stands on, from 1
};

/// Loads the poet file at `path`, read to its end: a pipe, a device or a
/// process substitution loads as a regular file of the same bytes. Ends the
/// call only when memory cannot be had.
Load load_poet_file(Session* session, const char* path);

/// Loads a poet file held in `size` bytes of memory, exactly as a file of
/// those bytes would load.
Load load_poet_bytes(Session* session, const char* bytes, int64_t size);
