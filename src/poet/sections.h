// The four sections of a poet file and their entries, read from the line
// table in the order the loader calls them. A normal load (report null)
// reports every fault and ends the call: through the faults, or through
// parse_noun_line or tracked_alloc. A load for -C adds the faults to
// `report` and reads on where it can: a section it cannot find or delimit it
// passes over, marking the report; an entry it cannot read it keeps without
// types.
#pragma once

struct Findings;
struct LineTable;
struct PoetData;
struct Session;
struct TypeLookup;

/// Copies the lines between the exclamation markers into poet->exclamations.
void read_exclamations(Session* session, const LineTable& table, PoetData* poet, Findings* report);

/// Parses the lines between the noun markers into poet->nouns.
void read_nouns(Session* session, const LineTable& table, const TypeLookup& lookup, PoetData* poet, Findings* report);

/// Reads the verb groups into poet->verbs, then completes and prepares every
/// template (complete_templates). The verbs of a faulty type line keep the
/// types -1.
void read_verbs(Session* session, const LineTable& table, const TypeLookup& lookup, PoetData* poet, Findings* report);

/// Reads the quality groups into the qualities of the types they name.
void read_qualities(Session* session, const LineTable& table, const TypeLookup& lookup, PoetData* poet,
                    Findings* report);
