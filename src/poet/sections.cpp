// The sections: each is the lines strictly between the first line equal to
// its start marker and the first line equal to its end marker. A load for -C
// passes over what it cannot read, its fault reported, and reads on.

#include "poet/sections.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "poet/faults.h"
#include "poet/findings.h"
#include "poet/line_table.h"
#include "poet/noun_line.h"
#include "poet/poet.h"
#include "poet/templates.h"
#include "poet/types.h"
#include "support/messages.h"
#include "support/tracked.h"

namespace {

// A section's marker lines.
struct Section {
  int32_t start;
  int32_t end;
};

// Finds the section whose start marker is `start`; its end marker follows
// it. Returns false, the fault reported, when a marker is missing (a normal
// load ends there).
bool find_section(Session* session, const LineTable& table, Marker start, Findings* report, Section* section) {
  section->start = table.markers[start];
  section->end = table.markers[start + 1];
  if (section->start == table.line_count) fault_missing_marker(session, report, table, start);
  if (section->end == table.line_count) fault_missing_marker(session, report, table, start + 1);
  return section->start != table.line_count && section->end != table.line_count;
}

bool has_slash(const char* line) { return std::strchr(line, '/') != nullptr; }

bool has_parenthesis(const char* line) { return std::strchr(line, '(') != nullptr; }

// The subject is the type the line begins with; the object is the type of
// highest index that stands anywhere from the line's second character on.
void read_verb_types(const char* line, const TypeLookup& lookup, int32_t* subject, int32_t* object) {
  *subject = -1;
  *object = -1;
  std::string_view view(line);
  size_t first = view.find('/');
  for (size_t second; (second = view.find('/', first + 1)) != std::string_view::npos; first = second) {
    int32_t type = find_type(lookup, view.substr(first, second - first + 1));
    if (first == 0)
      *subject = type;
    else
      *object = std::max(*object, type);
  }
}

// Where line `line` of the table stands, for the findings of a load for -C.
EntryPlace place_of(Findings* report, const LineTable& table, int32_t line, const char* kind) {
  return EntryPlace{report, table.line_numbers[line], kind};
}

// Reads, for their faults alone, the quality lines from table index `line`
// on that belong to no group; returns the index of the line after them.
int32_t read_stray_qualities(Session* session, const LineTable& table, const TypeLookup& lookup, Findings* report,
                             int32_t line, int32_t end) {
  for (; line < end && has_parenthesis(table.lines[line]); ++line) {
    NounEntry scratch;
    EntryPlace place = place_of(report, table, line, "quality");
    parse_noun_line(session, table.lines[line], &scratch, lookup, &place);
  }
  return line;
}

}  // namespace

void read_exclamations(Session* session, const LineTable& table, PoetData* poet, Findings* report) {
  Section section;
  if (!find_section(session, table, exclamations_start, report, &section)) return;
  int32_t count = section.end - section.start - 1;
  if (count <= 0)
    return fault_empty_section(session, report, table, exclamations_start, messages::dodgy_exclamation_data);
  poet->exclamations = tracked_array<char*>(session, count, messages::trouble_allocating_memory_for_exclamation_data);
  poet->exclamation_count = count;
  for (int32_t i = 0; i < count; ++i) {
    const char* line = table.lines[section.start + 1 + i];
    size_t size = std::strlen(line) + 1;
    poet->exclamations[i] = static_cast<char*>(
        tracked_alloc(session, static_cast<int64_t>(size), messages::couldnt_allocate_memory_for_exclamation_data));
    std::memcpy(poet->exclamations[i], line, size);
    poet->phrases_hold_star |= std::memchr(line, '*', size) != nullptr;
  }
}

void read_nouns(Session* session, const LineTable& table, const TypeLookup& lookup, PoetData* poet, Findings* report) {
  Section section;
  if (!find_section(session, table, nouns_start, report, &section)) return;
  int32_t count = section.end - section.start - 1;
  if (count <= 0) return fault_empty_section(session, report, table, nouns_start, messages::no_nouns_found);
  poet->nouns = tracked_array<NounEntry>(session, count, messages::ran_out_of_memory);
  poet->noun_count = count;
  for (int32_t i = 0; i < count; ++i) {
    int32_t line = section.start + 1 + i;
    EntryPlace place = place_of(report, table, line, "noun");
    size_t length =
        parse_noun_line(session, table.lines[line], &poet->nouns[i], lookup, report != nullptr ? &place : nullptr);
    poet->phrases_hold_star |= std::memchr(poet->nouns[i].text, '*', length) != nullptr;
  }
}

void read_verbs(Session* session, const LineTable& table, const TypeLookup& lookup, PoetData* poet, Findings* report) {
  Section section;
  if (!find_section(session, table, verbs_start, report, &section)) return;
  int32_t count = 0;
  for (int32_t i = section.start + 1; i < section.end; ++i) count += !has_slash(table.lines[i]);
  if (count == 0) return fault_empty_section(session, report, table, verbs_start, messages::there_arent_any_verbs);
  poet->verbs = tracked_array<VerbEntry>(session, count, messages::ran_out_of_space_allocating_memory_for_verbs);
  poet->verb_count = count;

  // count is exactly the section's verb lines, so the walk stops at its last
  // one. The verbs of a faulty type line, kept only for -C, have no types (-1).
  int32_t stored = 0;
  for (int32_t i = section.start + 1; stored < count;) {
    int32_t subject = -1, object = -1;
    if (!has_slash(table.lines[i])) {
      fault_verbs_begin_with_verb(session, report, table, i);
    } else {
      read_verb_types(table.lines[i], lookup, &subject, &object);
      if (subject < 0 || object < 0) {
        fault_verb_type_line(session, report, poet, table, i, subject, object);
        subject = object = -1;
      }
      ++i;
    }
    if (report != nullptr && has_slash(table.lines[i])) note_type_line_without_verbs(session, report, table, i - 1);
    for (; stored < count && !has_slash(table.lines[i]); ++i)
      poet->verbs[stored++] = VerbEntry{
          duplicate_string(session, table.lines[i]), subject, object, table.line_numbers[i], 0, false, false, false};
  }
  // The type lines after the last verb are never read.
  for (int32_t i = section.start + 1; report != nullptr && i < section.end; ++i)
    if (has_slash(table.lines[i]) && table.line_numbers[i] > poet->verbs[count - 1].line_number)
      note_type_line_without_verbs(session, report, table, i);
  complete_templates(session, poet);
}

void read_qualities(Session* session, const LineTable& table, const TypeLookup& lookup, PoetData* poet,
                    Findings* report) {
  Section section;
  if (!find_section(session, table, qualities_start, report, &section)) return;
  for (int32_t i = section.start + 1; i < section.end;) {
    const char* type_line = table.lines[i];
    if (has_parenthesis(type_line)) {
      fault_qualities_begin_with_quality(session, report, table, i);
      i = read_stray_qualities(session, table, lookup, report, i, section.end);
      continue;
    }
    int32_t found = find_type(lookup, type_line);
    if (found < 0) {
      fault_group_type_line(session, report, table, i);
      i = read_stray_qualities(session, table, lookup, report, i + 1, section.end);
      continue;
    }
    TypeEntry* type = &poet->types[found];
    type->quality_count = 0;
    int32_t count = 0;
    while (i + 1 + count < section.end && has_parenthesis(table.lines[i + 1 + count])) ++count;
    if (count == 0 && report != nullptr) {
      fault_empty_group(session, report, table, i);
      ++i;
      continue;
    }
    // A group without quality lines asks for zero bytes, which the allocator refuses.
    type->qualities = tracked_array<NounEntry>(session, count, nullptr);
    type->quality_count = count;
    type->group_line = i;
    for (int32_t j = 0; j < count; ++j) {
      int32_t line = i + 1 + j;
      EntryPlace place = place_of(report, table, line, "quality");
      size_t length = parse_noun_line(session, table.lines[line], &type->qualities[j], lookup,
                                      report != nullptr ? &place : nullptr);
      poet->phrases_hold_star |= std::memchr(type->qualities[j].text, '*', length) != nullptr;
      poet->longest_quality_text = std::max(poet->longest_quality_text, static_cast<int64_t>(length));
    }
    i += count + 1;
  }
}
