// The sections: each is the lines strictly between the first line equal to
// its start marker and the first line equal to its end marker.

#include "poet/sections.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "poet/loader.h"
#include "poet/noun_line.h"
#include "poet/poet.h"
#include "poet/templates.h"
#include "poet/types.h"
#include "support/messages.h"
#include "support/session.h"

namespace {

// A section's marker lines.
struct Section {
  int32_t start;
  int32_t end;
};

Fault fault_at(FaultKind kind, int32_t line) {
  Fault fault{kind};
  fault.line = line;
  return fault;
}

Fault marker_fault(FaultKind kind, Marker marker) {
  Fault fault{kind};
  fault.marker = marker;
  return fault;
}

// Finds the section whose start marker is `start`; its end marker follows
// it. Returns false, the fault added, when a marker is missing.
bool find_section(Session* session, Load* load, Marker start, Section* section) {
  const LineTable& table = load->lines;
  section->start = table.markers[start];
  section->end = table.markers[end_marker_of(start)];
  for (Marker marker : {start, end_marker_of(start)})
    if (table.markers[marker] == table.line_count)
      add_fault(session, &load->faults, marker_fault(FaultKind::missing_marker, marker));
  return section->start != table.line_count && section->end != table.line_count;
}

// The number of entries between the section's markers; adds the fault of an
// empty section when there are none.
int32_t entries_of(Session* session, Load* load, Marker start, const Section& section) {
  int32_t count = section.end - section.start - 1;
  if (count <= 0) add_fault(session, &load->faults, marker_fault(FaultKind::empty_section, start));
  return count;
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

// Parses the noun or quality line at table index `line` into `entry`, adding
// its fault, if any, and marking a line that names a type twice; returns the
// length of its text.
size_t read_entry(Session* session, Load* load, const TypeLookup& lookup, int32_t line, PhraseEntry* entry,
                  bool quality) {
  NounLine read = parse_noun_line(session, load->lines.lines[line], entry, lookup);
  load->groups.repeats_a_type[line] = read.declared_types > entry->type_count && entry->type_count > 0;
  for (auto [sound, kind] :
       {std::pair{read.has_gender, FaultKind::no_gender}, {read.has_types, FaultKind::no_types_in_line}})
    if (!sound) {
      Fault fault = fault_at(kind, line);
      fault.quality = quality;
      add_fault(session, &load->faults, fault);
    }
  load->poet->phrases_hold_star |= std::memchr(entry->text, '*', read.text_length) != nullptr;
  return read.text_length;
}

// Reads, for their faults alone, the quality lines from table index `line` on
// that belong to no group; returns the index of the line after them.
int32_t read_stray_qualities(Session* session, Load* load, const TypeLookup& lookup, int32_t line, int32_t end) {
  for (; line < end && has_parenthesis(load->lines.lines[line]); ++line) {
    PhraseEntry stray;
    read_entry(session, load, lookup, line, &stray, true);
  }
  return line;
}

}  // namespace

void read_exclamations(Session* session, Load* load) {
  Section section;
  if (!find_section(session, load, exclamations_start, &section)) return;
  int32_t count = entries_of(session, load, exclamations_start, section);
  if (count <= 0) return;
  PoetData* poet = load->poet;
  poet->exclamations =
      allocate_array<char*>(session, &session->arena, count, messages::trouble_allocating_memory_for_exclamation_data);
  poet->exclamation_count = count;
  for (int32_t i = 0; i < count; ++i) {
    const char* line = load->lines.lines[section.start + 1 + i];
    size_t length = std::strlen(line);
    poet->exclamations[i] =
        copy_text(session, &session->arena, line, length, messages::couldnt_allocate_memory_for_exclamation_data);
    poet->phrases_hold_star |= std::memchr(line, '*', length) != nullptr;
  }
}

void read_nouns(Session* session, Load* load, const TypeLookup& lookup) {
  Section section;
  if (!find_section(session, load, nouns_start, &section)) return;
  int32_t count = entries_of(session, load, nouns_start, section);
  if (count <= 0) return;
  PoetData* poet = load->poet;
  poet->nouns = allocate_array<PhraseEntry>(session, &session->arena, count, messages::ran_out_of_memory);
  poet->noun_count = count;
  for (int32_t i = 0; i < count; ++i) read_entry(session, load, lookup, section.start + 1 + i, &poet->nouns[i], false);
}

void read_verbs(Session* session, Load* load, const TypeLookup& lookup) {
  Section section;
  if (!find_section(session, load, verbs_start, &section)) return;
  const LineTable& table = load->lines;
  // A line that holds a slash is a type line, every other line a verb.
  GroupLines* groups = &load->groups;
  groups->verb_type_lines =
      allocate_array<int32_t>(session, &session->scratch, std::max(section.end - section.start - 1, 1), nullptr);
  for (int32_t i = section.start + 1; i < section.end; ++i)
    if (has_slash(table.lines[i])) groups->verb_type_lines[groups->verb_type_line_count++] = i;
  int32_t count = std::max(section.end - section.start - 1, 0) - groups->verb_type_line_count;
  if (count == 0) {
    add_fault(session, &load->faults, marker_fault(FaultKind::empty_section, verbs_start));
    return;
  }
  PoetData* poet = load->poet;
  poet->verbs = allocate_array<VerbEntry>(session, &session->arena, count,
                                          messages::ran_out_of_space_allocating_memory_for_verbs);
  poet->verb_count = count;

  // count is exactly the section's verb lines, so the walk stops at its last
  // one. The verbs of a faulty type line have no types (-1).
  int32_t stored = 0;
  const int32_t* next_type_line = groups->verb_type_lines;
  const int32_t* type_lines_end = next_type_line + groups->verb_type_line_count;
  auto is_type_line = [&](int32_t i) { return next_type_line != type_lines_end && *next_type_line == i; };
  for (int32_t i = section.start + 1; stored < count;) {
    int32_t subject = -1, object = -1;
    if (!is_type_line(i)) {
      add_fault(session, &load->faults, fault_at(FaultKind::verbs_begin_with_verb, i));
    } else {
      read_verb_types(table.lines[i], lookup, &subject, &object);
      if (subject < 0 || object < 0) {
        Fault fault = fault_at(FaultKind::verb_type_line, i);
        fault.subject = subject;
        fault.object = object;
        add_fault(session, &load->faults, fault);
        subject = object = -1;
      }
      ++i;
      ++next_type_line;
    }
    // Each template is the line itself until complete_templates copies it.
    for (; stored < count && !is_type_line(i); ++i)
      poet->verbs[stored++] = VerbEntry{table.lines[i], subject, object, table.line_numbers[i], 0, false, false, false};
  }
  complete_templates(session, poet);
}

void read_qualities(Session* session, Load* load, const TypeLookup& lookup) {
  Section section;
  if (!find_section(session, load, qualities_start, &section)) return;
  const LineTable& table = load->lines;
  PoetData* poet = load->poet;
  GroupLines* groups = &load->groups;
  // Each group takes at least its type line, so the section's lines bound their number.
  groups->quality_groups =
      allocate_array<QualityGroup>(session, &session->scratch, std::max(section.end - section.start - 1, 1), nullptr);
  for (int32_t i = section.start + 1; i < section.end;) {
    const char* type_line = table.lines[i];
    if (has_parenthesis(type_line)) {
      add_fault(session, &load->faults, fault_at(FaultKind::qualities_begin_with_quality, i));
      i = read_stray_qualities(session, load, lookup, i, section.end);
      continue;
    }
    int32_t found = find_type(lookup, type_line);
    int32_t count = 0;
    while (i + 1 + count < section.end && has_parenthesis(table.lines[i + 1 + count])) ++count;
    groups->quality_groups[groups->quality_group_count++] = QualityGroup{i, found, count};
    if (found < 0) {
      add_fault(session, &load->faults, fault_at(FaultKind::group_type_line, i));
      i = read_stray_qualities(session, load, lookup, i + 1, section.end);
      continue;
    }
    TypeEntry* type = &poet->types[found];
    type->quality_count = 0;
    if (count == 0) {
      add_fault(session, &load->faults, fault_at(FaultKind::empty_group, i));
      ++i;
      continue;
    }
    type->qualities = allocate_array<PhraseEntry>(session, &session->arena, count, nullptr);
    type->quality_count = count;
    type->group_line = i;
    for (int32_t j = 0; j < count; ++j) {
      size_t length = read_entry(session, load, lookup, i + 1 + j, &type->qualities[j], true);
      poet->longest_quality_text = std::max(poet->longest_quality_text, static_cast<int64_t>(length));
    }
    i += count + 1;
  }
}

void read_voice(Session* session, Load* load) {
  const LineTable& table = load->lines;
  if (table.voice_line == table.line_count) return;
  const char* name = table.lines[table.voice_line] + sizeof voice_marker - 1;
  while (is_blank(*name)) ++name;
  // The line table has trimmed the blanks after it.
  load->poet->voice = copy_text(session, &session->arena, name, std::strlen(name));
}
