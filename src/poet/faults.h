// Faults: every way a poet file can fail to load. A normal load (report
// null) writes the fault's fixed messages and ends the call, as the loader
// always has. A load for -C adds a finding that names the line, says
// what is wrong and how to mend it; faults of one entry let the load go on,
// faults of the file as a whole end the check at once.
#pragma once

#include <cstdint>

struct Findings;
struct LineTable;
struct PoetData;
struct Session;

// Where an entry's line stands, for the findings of a load for -C.
struct EntryPlace {
  Findings* report;
  int32_t line_number;  // in the file as written
  const char* kind;     // "noun" or "quality"
};

/// Writes `message`, then ends the call through quit_program("Couldnt load poet\n").
[[noreturn]] void fail_load(Session* session, const char* message);

/// The file cannot be opened; `error` is the system's errno.
[[noreturn]] void fault_cannot_open(Session* session, Findings* report, const char* file_name, int error);

/// The file cannot be sized or read whole; `error` is the system's errno, or
/// 0 when the read ended early.
[[noreturn]] void fault_cannot_read(Session* session, Findings* report, const char* file_name, int error);

/// The file holds `size` bytes, too many for the program's counts.
[[noreturn]] void fault_too_large(Session* session, Findings* report, const char* file_name, int64_t size);

/// Adds a finding for a NUL byte at `offset` of the `size` bytes of the file
/// as written, which ends its text. Only -C reports it; it is no fault.
void note_nul(Session* session, Findings* report, const char* text, int64_t offset, int64_t size);

/// No line holds a type. REQUIRES: a load for -C (a normal load fails when it
/// asks for an array of no types). Ends the check when the cleaned text is
/// empty.
void fault_no_types(Session* session, Findings* report, const LineTable& table);

/// No line is the marker `marker`; returns only in a load for -C.
void fault_missing_marker(Session* session, Findings* report, const LineTable& table, int marker);

/// The section of `start_marker` holds no entry: its end marker stands
/// directly after its start or above it. `message` is the normal load's.
void fault_empty_section(Session* session, Findings* report, const LineTable& table, int start_marker,
                         const char* message);

/// A noun or quality line without a gender marker.
void fault_no_gender(Session* session, const EntryPlace* place, const char* line);

/// A noun or quality line with fewer than two slashes.
void fault_no_types_in_line(Session* session, const EntryPlace* place, const char* line);

/// The first line of the verbs section, at table index `line`, is a verb line.
void fault_verbs_begin_with_verb(Session* session, Findings* report, const LineTable& table, int32_t line);

/// The type line at table index `line` lacks its subject or its object
/// type; `subject` and `object` are the types it names, or -1.
void fault_verb_type_line(Session* session, Findings* report, const PoetData* poet, const LineTable& table,
                          int32_t line, int32_t subject, int32_t object);

/// Adds a finding for the type line at table index `line`, which has no verb
/// under it. Only -C reports it; it is no fault.
void note_type_line_without_verbs(Session* session, Findings* report, const LineTable& table, int32_t line);

/// The first line of the qualities section, at table index `line`, holds a "(".
void fault_qualities_begin_with_quality(Session* session, Findings* report, const LineTable& table, int32_t line);

/// The group's type line at table index `line` is not exactly one type's name.
void fault_group_type_line(Session* session, Findings* report, const LineTable& table, int32_t line);

/// The group of the type line at table index `line` holds no quality.
/// REQUIRES: a load for -C (a normal load fails when it asks for no qualities).
void fault_empty_group(Session* session, Findings* report, const LineTable& table, int32_t line);

/// No verb fits any pair of nouns: says which types the nouns carry and
/// which pairs the verbs ask for.
void fault_no_verb_fits(Session* session, Findings* report, const PoetData* poet);
