// Noun and quality lines: a phrase, a gender marker and a list of types.
#pragma once

struct NounEntry;
struct TypeLookup;

/// Fills `entry` from a noun or quality line, finding its types through the
/// lookup of the loaded types; its line_number is left 0. A malformed line
/// prints its fault and ends the program through quit_program("It went wrong\n").
void parse_noun_line(const char* line, NounEntry* entry, const TypeLookup& lookup);
