// The four sections of a poet file and their entries, read from the line
// table in the order the loader calls them. Every fault is reported and ends
// the program: through the loader's common failure exit, or through
// parse_noun_line or tracked_alloc.
#pragma once

struct LineTable;
struct PoetData;
struct TypeLookup;

/// Prints `message`, then ends the program through quit_program("Couldnt load poet\n").
[[noreturn]] void fail_load(const char* message);

/// Copies the lines between the exclamation markers into poet->exclamations.
void read_exclamations(const LineTable& table, PoetData* poet);

/// Parses the lines between the noun markers into poet->nouns.
void read_nouns(const LineTable& table, const TypeLookup& lookup, PoetData* poet);

/// Reads the verb groups into poet->verbs, then completes and prepares every
/// template (complete_templates).
void read_verbs(const LineTable& table, const TypeLookup& lookup, PoetData* poet);

/// Reads the quality groups into the qualities of the types they name.
void read_qualities(const LineTable& table, const TypeLookup& lookup, PoetData* poet);
