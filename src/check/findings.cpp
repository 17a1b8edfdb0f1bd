// Findings: texts gathered in one growing block, each split into what is
// wrong and how to mend it.

#include "check/findings.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "support/session.h"

namespace {

// The value of a FindingKind is the index into this table, so the names stand in the order of the
// enumerators: no_text, value 5, finds "no_text". The assertion below compares only the counts, so
// two names swapped here would still build.
const char* const kind_names[] = {
    "cannot_open",
    "cannot_read",
    "too_large",
    "utf16",
    "nul_byte",
    "no_text",
    "no_types",
    "no_markers",
    "missing_marker",
    "misspelt_marker",
    "end_above_start",
    "empty_section",
    "type_lines_only",
    "no_gender",
    "no_types_in_line",
    "verbs_begin_with_verb",
    "type_line_blank_in_front",
    "verb_with_slash",
    "type_line_without_object",
    "type_line_without_types",
    "type_line_without_verbs",
    "qualities_begin_with_quality",
    "group_line_names_no_type",
    "group_line_not_a_type",
    "group_line_not_one_type",
    "empty_group",
    "no_verb_fits",
    "not_a_placeholder",
    "form_group_not_closed",
    "stray_close",
    "form_group_of_one",
    "form_group_too_large",
    "pronoun_place_outside_verb",
    "braced_placeholder",
    "pronoun_place_twice",
    "pronoun_place_alone",
    "leading_blank",
    "blank_before_marker",
    "grows_without_end",
    "fits_no_verb",
    "type_named_twice",
    "verb_never_used",
    "placeholder_added",
    "verb_too_long",
    "entry_too_long",
    "exclamation_brace",
    "exclamation_too_long",
    "not_utf8",
    "group_replaced",
    "type_named_once",
    "qualities_never_drawn",
    "quality_never_appears",
    "few_fitting_pairs",
    "rhyme_endings",
    "lone_ending",
};
static_assert(std::size(kind_names) == static_cast<size_t>(FindingKind::kind_count), "a name for every kind");

// Appends `part` to the text of the finding added last.
void append(Session* session, Findings* findings, std::string_view part) {
  auto length = static_cast<int64_t>(part.size());
  if (findings->text_length + length > findings->text_capacity) {
    // Doubling keeps the copying low over many small appends; the second term covers the first
    // append, when the capacity is 0, and a part longer than the doubled block. A first part of 30
    // bytes gives max(0, 0 + 30 + 1024) = 1054.
    int64_t capacity = std::max(2 * findings->text_capacity, findings->text_length + length + 1024);
    findings->text = grow_array(session, &session->scratch, findings->text, findings->text_length, capacity);
    findings->text_capacity = capacity;
  }
  std::memcpy(findings->text + findings->text_length, part.data(), part.size());
  findings->text_length += length;
  // All texts share one block that grows only at its end, so only the finding added last can take
  // more bytes and stay in one piece. At least one finding must exist.
  findings->items[findings->count - 1].length += length;
}

void add(Session* session, Findings* findings, int32_t line, FindingKind kind, Severity severity,
         std::initializer_list<std::string_view> parts) {
  if (findings->count == findings->capacity) {
    findings->capacity = findings->capacity == 0 ? 64 : 2 * findings->capacity;
    findings->items = grow_array(session, &session->scratch, findings->items, findings->count, findings->capacity);
  }
  // The finding begins empty at the present end of the text. Its start is an offset, not a
  // pointer, because the block may move when it grows.
  findings->items[findings->count] = Finding{line, findings->count, kind, severity, findings->text_length, 0, 0, 0};
  ++findings->count;
  for (std::string_view part : parts) extend_finding(session, findings, part);
}

}  // namespace

const char* finding_kind_name(FindingKind kind) { return kind_names[static_cast<int32_t>(kind)]; }

void extend_finding(Session* session, Findings* findings, std::string_view part) {
  append(session, findings, part);
  Finding& last = findings->items[findings->count - 1];
  // Both marks move to the new end, so a finding without a fix has fix_start equal to length.
  // Called after add_fix, this would turn the fix into part of the message.
  last.message_length = last.length;
  last.fix_start = last.length;
}

void add_fix(Session* session, Findings* findings, std::string_view joint,
             std::initializer_list<std::string_view> parts) {
  append(session, findings, joint);
  Finding& last = findings->items[findings->count - 1];
  // message_length stays as it was, so the joint belongs to neither part: a message of 20 bytes, a
  // joint of 2 and a fix of 10 give message_length 20, fix_start 22 and length 32.
  last.fix_start = last.length;
  for (std::string_view part : parts) append(session, findings, part);
}

void add_finding(Session* session, Findings* findings, int32_t line, FindingKind kind,
                 std::initializer_list<std::string_view> parts) {
  add(session, findings, line, kind, Severity::finding, parts);
}

void add_note(Session* session, Findings* findings, int32_t line, FindingKind kind,
              std::initializer_list<std::string_view> parts) {
  add(session, findings, line, kind, Severity::note, parts);
}

Quote quote(std::string_view text) {
  constexpr size_t longest_quote = 72;
  if (text.size() <= longest_quote) return Quote{text, ""};
  // Both views point at the caller's bytes, which must outlive the Quote. A text of 72 bytes stays
  // whole; one of 73 loses its last byte to the "...".
  return Quote{text.substr(0, longest_quote), "..."};
}

Number number(int64_t value) {
  Number n{};
  n.length = std::snprintf(n.digits, sizeof n.digits, "%" PRId64, value);
  return n;
}

Record* records_of(Session* session, Arena* arena, Findings* findings) {
  // std::sort is not stable, so order settles ties within a line. Sorting ends the adding:
  // afterwards the last item need no longer be the one whose text ends the block.
  std::sort(findings->items, findings->items + findings->count, [](const Finding& a, const Finding& b) {
    if (a.severity != b.severity) return a.severity < b.severity;
    return a.line != b.line ? a.line < b.line : a.order < b.order;
  });
  // Without findings there is still room for one record, which stays unfilled.
  auto records = allocate_array<Record>(session, arena, std::max(findings->count, 1), nullptr);
  for (int32_t i = 0; i < findings->count; ++i) {
    const Finding& finding = findings->items[i];
    const char* from = findings->text + finding.start;
    char* text = copy_text(session, arena, from, static_cast<size_t>(finding.length));
    // The fix ends the text, so it is the text's own end; the message has a
    // copy of its own when a fix follows it.
    const char* message = finding.message_length == finding.length
                              ? text
                              : copy_text(session, arena, from, static_cast<size_t>(finding.message_length));
    // Without a fix, fix_start is the length, so the pointer lands on the terminator and reads as
    // "".
    records[i] = Record{finding.line, finding.kind, finding.severity, text, message, text + finding.fix_start};
  }
  return records;
}
