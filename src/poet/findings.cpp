// Findings: texts gathered in one growing block, printed in line order.

#include "poet/findings.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "support/platform.h"
#include "support/tracked.h"

// Keeps the text of all findings end to end in one block, with a record of line, order, start and
// length for each. Records hold offsets, not pointers, so they stay right when the block moves as
// it grows. Text can be appended only to the last record, so one must exist, and printing sorts
// the records, so no finding may be extended after that.
void extend_finding(Findings* findings, std::string_view part) {
  auto length = static_cast<int64_t>(part.size());
  if (findings->text_length + length > findings->text_capacity) {
    // From empty, a part of 40 bytes gives max(0, 40 + 1024) = 1064; later growth at least
    // doubles.
    int64_t capacity = std::max(2 * findings->text_capacity, findings->text_length + length + 1024);
    findings->text = static_cast<char*>(regrow_tracked(findings->text, 1, findings->text_length, capacity));
    findings->text_capacity = capacity;
  }
  std::memcpy(findings->text + findings->text_length, part.data(), part.size());
  findings->text_length += length;
  findings->items[findings->count - 1].length += length;
}

void add_finding(Findings* findings, int32_t line, std::initializer_list<std::string_view> parts) {
  if (findings->count == findings->capacity) {
    findings->capacity = findings->capacity == 0 ? 64 : 2 * findings->capacity;
    findings->items =
        static_cast<Finding*>(regrow_tracked(findings->items, sizeof(Finding), findings->count, findings->capacity));
  }
  // The record starts empty at the end of the text, and each part then lengthens it.
  findings->items[findings->count] = Finding{line, findings->count, findings->text_length, 0};
  ++findings->count;
  for (std::string_view part : parts) extend_finding(findings, part);
}

Number number(int64_t value) {
  Number n{};
  n.length = std::snprintf(n.digits, sizeof n.digits, "%" PRId64, value);
  return n;
}

void print_findings(Findings* findings) {
  std::sort(findings->items, findings->items + findings->count,
            [](const Finding& a, const Finding& b) { return a.line != b.line ? a.line < b.line : a.order < b.order; });
  for (int32_t i = 0; i < findings->count; ++i) {
    const Finding& finding = findings->items[i];
    if (finding.line > 0) {
      write_text("Line ");
      Number line = number(finding.line);
      write_output(line.digits, static_cast<size_t>(line.length));
      write_text(": ");
    }
    write_output(findings->text + finding.start, static_cast<size_t>(finding.length));
    write_text("\n");
  }
  Number count = number(findings->count);
  write_output(count.digits, static_cast<size_t>(count.length));
  write_text(findings->count == 1 ? " finding\n" : " findings\n");
}

void end_check(Findings* findings) {
  print_findings(findings);
  quit_program(nullptr);
}
