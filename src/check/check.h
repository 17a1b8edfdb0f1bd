// The vocabulary check of -C: every fault of a poet file that does not load,
// and every part of one whose sections can be read that can never appear in
// a poem or looks like a slip, each with its line and how to mend it.
#pragma once

#include <cstdint>

struct Session;

// What a check found.
struct CheckResult {
  int32_t finding_count;
  bool complete;  // every section could be read: the report holds the vocabulary's counts
};

/// Writes the report of -C for the poet file at `path` into the session's
/// text: the counts of the vocabulary when every section can be read, then
/// each finding by line, then "1 finding" or "N findings". Its memory is the
/// session's, given back before it returns; ends the call only when memory
/// cannot be had.
CheckResult check_poet_file(Session* session, const char* path);

/// The same for a poet file held in `size` bytes of memory.
CheckResult check_poet_bytes(Session* session, const char* bytes, int64_t size);
