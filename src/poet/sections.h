// The four sections of a poet file and their entries, read from the line
// table in the order the loader calls them. Each adds the faults it meets to
// the load and reads on where it can: a section it cannot find or delimit it
// passes over; an entry it cannot read it keeps without types.
#pragma once

struct Load;
struct Session;
struct TypeLookup;

/// Copies the lines between the exclamation markers into the exclamations.
void read_exclamations(Session* session, Load* load);

/// Parses the lines between the noun markers into the nouns.
void read_nouns(Session* session, Load* load, const TypeLookup& lookup);

/// Reads the verb groups into the verbs, then completes and prepares every
/// template (complete_templates). The verbs of a faulty type line keep the
/// types -1.
void read_verbs(Session* session, Load* load, const TypeLookup& lookup);

/// Reads the quality groups into the qualities of the types they name.
void read_qualities(Session* session, Load* load, const TypeLookup& lookup);

/// Takes the voice of the first line that begins with voice_marker, its
/// blanks trimmed, into the vocabulary's voice; none leaves it null.
void read_voice(Session* session, Load* load);
