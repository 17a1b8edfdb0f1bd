// Noun and quality lines: a phrase, a gender marker and a list of types.
#pragma once

#include <cstddef>
#include <cstdint>

struct PhraseEntry;
struct Session;
struct TypeLookup;

// What parse_noun_line tells of a line besides its entry.
struct NounLine {
  size_t text_length;
  bool has_gender;         // the line holds a gender marker; without one the entry has gender 0
  bool has_types;          // it holds two slashes at least; without them the entry has no types
  int64_t declared_types;  // the stretches between its slashes: more than the entry's types when it names one twice
};

/// Fills `entry`, in place where it stays, from a noun or quality line,
/// finding its types through the lookup of the loaded types. The text and any
/// long type list come from the session's arena; ends the call if they
/// cannot be had.
NounLine parse_noun_line(Session* session, const char* line, PhraseEntry* entry, const TypeLookup& lookup);
