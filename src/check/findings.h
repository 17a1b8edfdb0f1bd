// Findings: what -C says of a poet file, each on the line of the file it
// concerns: the faults that keep it from loading, and the slips of a file
// that loads.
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

// The findings of one check, in arrays of its session's scratch that grow as
// they are added.
struct Findings {
  Finding* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  char* text = nullptr;
  int64_t text_length = 0;
  int64_t text_capacity = 0;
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

/// A text to quote in a finding: cut to 72 bytes, with "..." after it, when
/// it is longer, so that a finding stays a line.
struct Quote {
  std::string_view text;
  std::string_view ellipsis;
};
Quote quote(std::string_view text);

/// Extends the finding added last by `count` items as "a, b and c", ten at
/// most, then "and N more"; `item(i)` extends it by item i.
template <typename Item>
void extend_by_list(Session* session, Findings* findings, int32_t count, Item item) {
  constexpr int32_t shown = 10;
  int32_t listed = count < shown ? count : shown;
  for (int32_t i = 0; i < listed; ++i) {
    if (i > 0) extend_finding(session, findings, i + 1 == listed && count <= shown ? " and " : ", ");
    item(i);
  }
  if (count > shown) {
    extend_finding(session, findings, " and ");
    extend_finding(session, findings, number(count - shown));
    extend_finding(session, findings, " more");
  }
}

/// Writes the findings in the order of their lines, the file's own first,
/// each as "Line N: text" (or the text alone), then "1 finding" or "N
/// findings", after `heading` (written with them, or not at all).
void write_findings(Session* session, Findings* findings, std::string_view heading = {});
