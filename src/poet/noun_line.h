// Noun and quality lines: a phrase, a gender marker and a list of types.
#pragma once

#include <cstddef>

struct EntryPlace;
struct NounEntry;
struct Session;
struct TypeLookup;

/// Fills `entry`, in place where it stays, from a noun or quality line,
/// finding its types through the lookup of the loaded types; returns the
/// length of its text. A malformed line writes its fault and ends the call
/// through quit_program("It went wrong\n"), or, given the line's `place` in a
/// load for -C, adds the fault to its report and fills the entry as it can:
/// gender 0 without a marker, no types without two slashes.
size_t parse_noun_line(Session* session, const char* line, NounEntry* entry, const TypeLookup& lookup,
                       const EntryPlace* place = nullptr);
