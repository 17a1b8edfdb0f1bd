// The vocabulary check of -C: every fault of a poet file that does not load,
// and every part of one whose sections can be read that can never appear in
// a poem or looks like a slip, each with its line and how to mend it.
#pragma once

#include <cstdint>

#include "check/findings.h"

struct Session;

// The counts that head the report of a file whose sections can all be read.
struct PartCounts {
  int32_t types;
  int32_t nouns;
  int32_t verbs;
  int32_t exclamations;
  int64_t qualities;
  int64_t with_forms;  // the nouns, verbs and qualities that hold form groups
};

// What a check found, in the session's arena.
struct CheckResult {
  Record* records = nullptr;  // in the order of the report: the findings proper, then the notes
  int32_t record_count = 0;
  int32_t finding_count = 0;
  int32_t note_count = 0;
  bool complete = false;       // every section could be read: the counts are known
  PartCounts counts = {};      // when complete
  char* forms_note = nullptr;  // the note on form groups after "Forms: ", when complete and some entry holds one
};

/// Checks the poet file at `path`. Its records stay in the session's arena;
/// the scratch is given back. Ends the call only when memory cannot be had.
CheckResult check_poet_file(Session* session, const char* path);

/// The same for a poet file held in `size` bytes of memory.
CheckResult check_poet_bytes(Session* session, const char* bytes, int64_t size);

/// Checks the poet file at `path` as check_poet_file does, and, for a file
/// that loads in a build that hears sound, notes its rhymes: how many ending
/// sounds its lines can have, how many two or more words share, and each
/// entry whose ending rhymes with no other.
CheckResult check_poet_file_rhymes(Session* session, const char* path);

/// Writes the report of -C for `result` into the session's text, whole or not
/// at all: the counts, when the sections could be read, and the forms note;
/// each finding as "Line N: text" (or the text alone, for the file), then
/// "1 finding" or "N findings"; then, when there are notes, each note and
/// "1 note" or "N notes".
void write_report(Session* session, const CheckResult& result);
