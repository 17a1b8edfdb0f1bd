// The line table: the poet file's text cleaned in place and cut into lines,
// with the section markers found on the way.
#pragma once

#include <cstdint>

struct Session;

// The section markers, the start and end of each section, in the order the
// sections are read.
enum Marker {
  exclamations_start,
  exclamations_end,
  nouns_start,
  nouns_end,
  verbs_start,
  verbs_end,
  qualities_start,
  qualities_end,
  marker_count
};

extern const char* const marker_names[marker_count];

// The line that names the voice the vocabulary is heard in, for rhyme and
// metre ("&VOICE de"): espeak-ng's name of a voice.
inline constexpr char voice_marker[] = "&VOICE ";

// The sections, in the order they are read.
enum SectionName { exclamations_section, nouns_section, verbs_section, qualities_section };

/// The section that `marker` starts or ends.
inline SectionName section_of(Marker marker) { return static_cast<SectionName>(marker / 2); }

/// Whether `marker` starts its section, rather than ends it.
inline bool starts_section(Marker marker) { return marker % 2 == 0; }

/// The marker that ends the section `start` starts.
inline Marker end_marker_of(Marker start) { return static_cast<Marker>(start + 1); }

/// Returns whether `c` is a blank: a space or a tab.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The cleaned text cut into lines that point into it.
struct LineTable {
  char** lines;
  int32_t line_count;
  int32_t* line_numbers;          // each line's number in the file as written, from 1
  int32_t markers[marker_count];  // index of the first line equal to each marker, or line_count
  int32_t voice_line;             // index of the first line that begins with voice_marker, or line_count
};

/// Cleans the NUL-terminated `text` in place: drops carriage returns,
/// comment lines and blank lines and trims trailing blanks; returns its
/// lines, in the session's scratch. Ends the call if the table cannot be had.
LineTable read_line_table(Session* session, char* text);
