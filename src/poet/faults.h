// Faults: what keeps a poet file from loading, as the loader meets them, in
// the order it reads the file. A run of the program prints the fixed
// messages of the first; -C words every one with its line and its fix.
#pragma once

#include <cstdint>

#include "poet/line_table.h"

struct LineTable;
struct PoetData;
struct Session;

enum class FaultKind : int32_t {
  cannot_open,                   // error
  cannot_read,                   // error
  too_large,                     // size
  no_types,                      // no line holds a type
  missing_marker,                // marker
  empty_section,                 // marker: the section's start marker
  no_gender,                     // line, quality: a noun or quality line without a gender marker
  no_types_in_line,              // line, quality: one with fewer than two slashes
  verbs_begin_with_verb,         // line
  verb_type_line,                // line, subject, object: a type line without both types
  qualities_begin_with_quality,  // line
  group_type_line,               // line: a group's type line that is no type's name
  empty_group,                   // line: a group's type line with no quality under it
  no_verb_fits,                  // no verb fits any pair of nouns
};

// One fault. The fields that its kind names above are set; the rest keep
// their defaults.
struct Fault {
  FaultKind kind;
  int32_t line = -1;  // the line table's index of the line, or -1 for the file as a whole
  Marker marker = exclamations_start;
  int32_t subject = -1;  // the types a verb type line names, or -1
  int32_t object = -1;
  int32_t error = 0;     // the system's errno
  int64_t size = 0;      // of the file, in bytes
  bool quality = false;  // the entry is a quality, not a noun
};

// The faults of one load, in order, in the session's scratch.
struct Faults {
  Fault* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
};

/// Adds `fault` to `faults`; ends the call if the room cannot be had.
void add_fault(Session* session, Faults* faults, const Fault& fault);

/// Returns whether the fault left some entry without its types, so that
/// what fits what is not known.
bool loses_types(const Fault& fault);

/// Returns whether the fault keeps a section, or the whole file, from being
/// read.
bool hides_a_section(const Fault& fault);

/// Writes the fixed messages that a run of the program prints for `fault`,
/// ending with "Couldnt load poet\n", "It went wrong\n" or the allocator's
/// "Ran out of memory\n", as the loader always has.
void write_fault_messages(Session* session, const Fault& fault, const LineTable& table, const PoetData& poet);
