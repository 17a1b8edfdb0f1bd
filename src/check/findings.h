// Findings: what -C says of a poet file, each on the line of the file it
// concerns: the faults that keep it from loading, and the slips of a file
// that loads. Each has a kind, a stable name that every host gives as it is.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

struct Arena;
struct Session;

// How bad a finding is. A finding proper is a fault, or a part that can never
// appear as written; a note is a slip that loses no poem. A check passes when
// it has no finding, whatever its notes.
enum class Severity : int32_t { finding, note };

// The kinds of finding. Their names (finding_kind_name) are the words hosts
// and the guide give; a new kind goes at the end.
enum class FindingKind : int32_t {
  cannot_open,
  cannot_read,
  too_large,
  utf16,
  nul_byte,
  no_text,
  no_types,
  no_markers,
  missing_marker,
  misspelt_marker,
  end_above_start,
  empty_section,
  type_lines_only,
  no_gender,
  no_types_in_line,
  verbs_begin_with_verb,
  type_line_blank_in_front,
  verb_with_slash,
  type_line_without_object,
  type_line_without_types,
  type_line_without_verbs,
  qualities_begin_with_quality,
  group_line_names_no_type,
  group_line_not_a_type,
  group_line_not_one_type,
  empty_group,
  no_verb_fits,
  not_a_placeholder,
  form_group_not_closed,
  stray_close,
  form_group_of_one,
  form_group_too_large,
  pronoun_place_outside_verb,
  braced_placeholder,
  pronoun_place_twice,
  pronoun_place_alone,
  leading_blank,
  blank_before_marker,
  grows_without_end,
  fits_no_verb,
  type_named_twice,
  verb_never_used,
  placeholder_added,
  verb_too_long,
  entry_too_long,
  exclamation_brace,
  exclamation_too_long,
  not_utf8,
  group_replaced,
  type_named_once,
  qualities_never_drawn,
  quality_never_appears,
  few_fitting_pairs,
  rhyme_endings,
  lone_ending,
  kind_count
};

/// The stable name of `kind`, as "no_gender".
const char* finding_kind_name(FindingKind kind);

// One finding: its line in the file as written, from 1, or 0 for the file as
// a whole; its text, the message and then the fix, lies in Findings::text.
struct Finding {
  int32_t line;
  int32_t order;  // keeps the findings of one line in the order they were found
  FindingKind kind;
  Severity severity;
  int64_t start;
  int64_t length;          // of the whole text, as the report gives it
  int64_t message_length;  // the text's first bytes, which say what is wrong
  int64_t fix_start;       // where the fix begins within the text; length when there is none
};

// The findings of one check while it runs, in arrays of its session's
// scratch that grow as they are added.
struct Findings {
  Finding* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  char* text = nullptr;
  int64_t text_length = 0;
  int64_t text_capacity = 0;
};

/// Adds a finding of `kind` on `line` whose message is made of `parts`, one
/// after another.
void add_finding(Session* session, Findings* findings, int32_t line, FindingKind kind,
                 std::initializer_list<std::string_view> parts);

/// The same for a note.
void add_note(Session* session, Findings* findings, int32_t line, FindingKind kind,
              std::initializer_list<std::string_view> parts);

/// Appends `part` to the message of the finding added last, for findings
/// built in steps; before its fix, if it has one.
void extend_finding(Session* session, Findings* findings, std::string_view part);

/// Ends the message of the finding added last with `joint` (": " or ". "),
/// and gives it the fix made of `parts`, which ends its text.
void add_fix(Session* session, Findings* findings, std::string_view joint,
             std::initializer_list<std::string_view> parts);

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

// A finding as the check gives it to its caller: its texts NUL-terminated.
struct Record {
  int32_t line;  // from 1, or 0 for the file as a whole
  FindingKind kind;
  Severity severity;
  const char* text;     // the message and then the fix, as the report gives it
  const char* message;  // what is wrong
  const char* fix;      // how to mend it, the end of the text; "" for none
};

/// The findings as records in `arena`, in the order of the report: the
/// findings proper before the notes, each in the order of their lines, the
/// file's own first. Ends the call when they cannot be had.
Record* records_of(Session* session, Arena* arena, Findings* findings);
