// Findings: texts gathered in one growing block, printed in line order.

#include "check/findings.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "support/session.h"

void extend_finding(Session* session, Findings* findings, std::string_view part) {
  auto length = static_cast<int64_t>(part.size());
  if (findings->text_length + length > findings->text_capacity) {
    int64_t capacity = std::max(2 * findings->text_capacity, findings->text_length + length + 1024);
    findings->text = grow_array(session, &session->scratch, findings->text, findings->text_length, capacity);
    findings->text_capacity = capacity;
  }
  std::memcpy(findings->text + findings->text_length, part.data(), part.size());
  findings->text_length += length;
  findings->items[findings->count - 1].length += length;
}

void add_finding(Session* session, Findings* findings, int32_t line, std::initializer_list<std::string_view> parts) {
  if (findings->count == findings->capacity) {
    findings->capacity = findings->capacity == 0 ? 64 : 2 * findings->capacity;
    findings->items = grow_array(session, &session->scratch, findings->items, findings->count, findings->capacity);
  }
  findings->items[findings->count] = Finding{line, findings->count, findings->text_length, 0};
  ++findings->count;
  for (std::string_view part : parts) extend_finding(session, findings, part);
}

Quote quote(std::string_view text) {
  constexpr size_t longest_quote = 72;
  if (text.size() <= longest_quote) return Quote{text, ""};
  return Quote{text.substr(0, longest_quote), "..."};
}

Number number(int64_t value) {
  Number n{};
  n.length = std::snprintf(n.digits, sizeof n.digits, "%" PRId64, value);
  return n;
}

void write_findings(Session* session, Findings* findings, std::string_view heading) {
  std::sort(findings->items, findings->items + findings->count,
            [](const Finding& a, const Finding& b) { return a.line != b.line ? a.line < b.line : a.order < b.order; });
  // The whole report is made room for first, so that it is written whole or
  // not at all: "Line ", the number, ": " and a line feed around each text.
  int64_t length = static_cast<int64_t>(heading.size()) + 32;
  for (int32_t i = 0; i < findings->count; ++i) length += findings->items[i].length + 32;
  reserve_text(session, length);
  write_bytes(session, heading.data(), heading.size());
  for (int32_t i = 0; i < findings->count; ++i) {
    const Finding& finding = findings->items[i];
    if (finding.line > 0) {
      Number line = number(finding.line);
      write_text(session, "Line ");
      write_bytes(session, line.digits, static_cast<size_t>(line.length));
      write_text(session, ": ");
    }
    write_bytes(session, findings->text + finding.start, static_cast<size_t>(finding.length));
    write_text(session, "\n");
  }
  Number count = number(findings->count);
  write_bytes(session, count.digits, static_cast<size_t>(count.length));
  write_text(session, findings->count == 1 ? " finding\n" : " findings\n");
}
