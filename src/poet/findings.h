// Findings: what -C says of a poet file, each on the line of the file it
// concerns. The loader adds the faults that make a file fail to load, the
// check the slips of a file that loads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

struct Session;

// One finding: its line in the file as written, from 1, or 0 for the file as
// a whole; its text lies in Findings::text.
struct Finding {
  int32_t line;
  int32_t order;  // keeps the findings of one line in the order they were found
  int64_t start;
  int64_t length;
};

// The findings of one check, in tracked arrays of its session that grow as
// they are added.
struct Findings {
  Finding* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  char* text = nullptr;
  int64_t text_length = 0;
  int64_t text_capacity = 0;
  bool sections_unreadable = false;  // a section could not be read: the check ends after the load
  bool types_unread = false;         // an entry lost its types to a fault: what fits what is not known
};

/// Adds a finding made of `parts`, one after another.
void add_finding(Session* session, Findings* findings, int32_t line, std::initializer_list<std::string_view> parts);

/// Appends `part` to the finding added last, for findings built in steps.
void extend_finding(Session* session, Findings* findings, std::string_view part);

/// The decimal digits of `value`, to pass as a part.
struct Number {
  char digits[24];
  int length;
  operator std::string_view() const { return std::string_view(digits, static_cast<size_t>(length)); }
};
Number number(int64_t value);

/// Writes the findings in the order of their lines, the file's own first,
/// each as "Line N: text" (or the text alone), then "1 finding" or "N
/// findings", after `heading` (written with them, or not at all).
void write_findings(Session* session, Findings* findings, std::string_view heading = {});

/// Writes the findings and ends the call through quit_program.
[[noreturn]] void end_check(Session* session, Findings* findings);
