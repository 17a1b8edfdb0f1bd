// The check: the faults of the load, then the slips of a file whose sections
// can be read, then the report.

#include "check/check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "check/fault_findings.h"
#include "check/findings.h"
#include "check/slips.h"
#include "poet/forms.h"
#include "poet/loader.h"
#include "poet/poet.h"
#include "support/session.h"

namespace {

bool has_slash(const char* line) { return std::strchr(line, '/') != nullptr; }

// Adds a finding for each type line of the verbs section with no verb under
// it: the loader passes over it, so its types apply to none.
void add_type_lines_without_verbs(Session* session, Findings* findings, const LineTable& table) {
  int32_t start = table.markers[verbs_start];
  int32_t end = table.markers[verbs_end];
  if (start == table.line_count || end == table.line_count) return;
  if (std::all_of(table.lines + start + 1, table.lines + std::max(start + 1, end), has_slash)) return;  // no verbs
  for (int32_t i = start + 1; i < end; ++i) {
    const char* text = table.lines[i];
    if (!has_slash(text) || (i + 1 < end && !has_slash(table.lines[i + 1]))) continue;
    Quote q = quote(text);
    bool verb_like = text[0] != '/';
    add_finding(session, findings, table.line_numbers[i],
                {verb_like ? "\"" : "the type line \"", q.text, q.ellipsis,
                 verb_like ? "\" holds a slash, so it is read as a type line, and it has no verb under it: a verb "
                             "holds no slash."
                           : "\" has no verb under it, so its types apply to none: put verbs under it, or remove it."});
  }
}

// Whether the loader met `fault` in the qualities section or after it.
bool found_after_the_verbs(const Fault& fault) {
  switch (fault.kind) {
    case FaultKind::missing_marker:
      return fault.marker >= qualities_start;
    case FaultKind::no_gender:
    case FaultKind::no_types_in_line:
      return fault.quality;
    case FaultKind::qualities_begin_with_quality:
    case FaultKind::group_type_line:
    case FaultKind::empty_group:
    case FaultKind::no_verb_fits:
      return true;
    default:
      return false;
  }
}

// The counts of the vocabulary's parts, which head the report, and a word on
// the form groups, where there are any.
void print_counts(const PoetData& poet, char* counts, size_t size) {
  auto holding_forms = [](const PhraseEntry& entry) { return holds_forms(entry.text); };
  int64_t quality_count = 0;
  int64_t with_forms = std::count_if(poet.nouns, poet.nouns + poet.noun_count, holding_forms) +
                       std::count_if(poet.verbs, poet.verbs + poet.verb_count,
                                     [](const VerbEntry& verb) { return holds_forms(verb.template_text); });
  for (int32_t t = 0; t < poet.type_count; ++t) {
    const TypeEntry& type = poet.types[t];
    quality_count += type.quality_count;
    with_forms += std::count_if(type.qualities, type.qualities + type.quality_count, holding_forms);
  }
  int length = std::snprintf(counts, size,
                             "Types: %" PRId32 "\nNouns: %" PRId32 "\nVerbs: %" PRId32 "\nExclamations: %" PRId32
                             "\nQualities: %" PRId64 "\n",
                             poet.type_count, poet.noun_count, poet.verb_count, poet.exclamation_count, quality_count);
  if (with_forms > 0)
    std::snprintf(counts + length, size - static_cast<size_t>(length),
                  "Forms: %" PRId64
                  " %s form groups, which only -F chooses; without it their braces stand in the "
                  "poems as written\n",
                  with_forms, with_forms == 1 ? "entry holds" : "entries hold");
}

CheckResult check_load(Session* session, const Load& load, const char* file_name) {
  Findings findings;
  if (load.nul_at >= 0)
    add_finding(session, &findings, load.nul_line,
                {"a NUL byte (byte ", number(load.nul_at + 1), " of the file) ends the file's text here: the ",
                 number(load.size - load.nul_at - 1), " bytes after it are never read. Remove it."});
  // The findings of one line keep the order the loader met them in.
  const Fault* faults = load.faults.items;
  const Fault* faults_end = faults + load.faults.count;
  const Fault* after_verbs = std::find_if(faults, faults_end, found_after_the_verbs);
  for (const Fault* fault = faults; fault != after_verbs; ++fault)
    add_fault_finding(session, &findings, *fault, load, file_name);
  add_type_lines_without_verbs(session, &findings, load.lines);
  for (const Fault* fault = after_verbs; fault != faults_end; ++fault)
    add_fault_finding(session, &findings, *fault, load, file_name);
  bool complete = std::none_of(faults, faults_end, hides_a_section);
  char counts[320] = "";
  if (complete) {
    add_slips(session, &findings, load);
    print_counts(*load.poet, counts, sizeof counts);
  }
  write_findings(session, &findings, counts);
  release_session(session);
  return CheckResult{findings.count, complete};
}

}  // namespace

CheckResult check_poet_file(Session* session, const char* path) {
  return check_load(session, load_poet_file(session, path), path);
}

CheckResult check_poet_bytes(Session* session, const char* bytes, int64_t size) {
  return check_load(session, load_poet_bytes(session, bytes, size), "the poet file");
}
