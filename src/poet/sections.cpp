// The sections: each is the lines strictly between the first line equal to
// its start marker and the first line equal to its end marker.

#include "poet/sections.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "poet/line_table.h"
#include "poet/noun_line.h"
#include "poet/poet.h"
#include "poet/templates.h"
#include "poet/types.h"
#include "support/messages.h"
#include "support/platform.h"
#include "support/tracked.h"

namespace {

// A section's marker lines.
struct Section {
  int32_t start;
  int32_t end;
};

// Returns the index of the marker line; a missing one fails the load.
int32_t find_marker(const LineTable& table, Marker marker) {
  int32_t index = table.markers[marker];
  if (index == table.line_count) {
    write_text(messages::couldnt_find);
    write_text(marker_names[marker]);
    fail_load("\n");
  }
  return index;
}

// The section whose start marker is `start`; its end marker follows it.
Section find_section(const LineTable& table, Marker start) {
  int32_t start_line = find_marker(table, start);
  return Section{start_line, find_marker(table, static_cast<Marker>(start + 1))};
}

bool has_slash(const char* line) { return std::strchr(line, '/') != nullptr; }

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

// Prints the types that a type line does name, then fails the load.
[[noreturn]] void fail_verb_types(const PoetData* poet, int32_t subject, int32_t object) {
  if (subject >= 0) {
    write_text(messages::subject_is);
    write_text(poet->types[subject].name);
    write_text("\n");
  }
  if (object >= 0) {
    write_text(messages::object_is);
    write_text(poet->types[object].name);
    write_text("\n");
  }
  fail_load(messages::corrupt_verb_data_2);
}

}  // namespace

void fail_load(const char* message) {
  write_text(message);
  quit_program(messages::couldnt_load_poet);
}

void read_exclamations(const LineTable& table, PoetData* poet) {
  Section section = find_section(table, exclamations_start);
  int32_t count = section.end - section.start - 1;
  if (count <= 0) fail_load(messages::dodgy_exclamation_data);
  poet->exclamations = tracked_array<char*>(count, messages::trouble_allocating_memory_for_exclamation_data);
  poet->exclamation_count = count;
  for (int32_t i = 0; i < count; ++i) {
    const char* line = table.lines[section.start + 1 + i];
    size_t size = std::strlen(line) + 1;
    poet->exclamations[i] = static_cast<char*>(
        tracked_alloc(static_cast<int64_t>(size), messages::couldnt_allocate_memory_for_exclamation_data));
    std::memcpy(poet->exclamations[i], line, size);
    poet->phrases_hold_star |= std::memchr(line, '*', size) != nullptr;
  }
}

void read_nouns(const LineTable& table, const TypeLookup& lookup, PoetData* poet) {
  Section section = find_section(table, nouns_start);
  int32_t count = section.end - section.start - 1;
  if (count <= 0) fail_load(messages::no_nouns_found);
  poet->nouns = tracked_array<NounEntry>(count, messages::ran_out_of_memory);
  poet->noun_count = count;
  for (int32_t i = 0; i < count; ++i) {
    size_t length = parse_noun_line(table.lines[section.start + 1 + i], &poet->nouns[i], lookup);
    poet->phrases_hold_star |= std::memchr(poet->nouns[i].text, '*', length) != nullptr;
  }
}

void read_verbs(const LineTable& table, const TypeLookup& lookup, PoetData* poet) {
  Section section = find_section(table, verbs_start);
  int32_t count = 0;
  for (int32_t i = section.start + 1; i < section.end; ++i) count += !has_slash(table.lines[i]);
  if (count == 0) fail_load(messages::there_arent_any_verbs);
  poet->verbs = tracked_array<VerbEntry>(count, messages::ran_out_of_space_allocating_memory_for_verbs);
  poet->verb_count = count;

  // count is exactly the section's verb lines, so the walk stops at its last one.
  int32_t stored = 0;
  for (int32_t i = section.start + 1; stored < count;) {
    const char* type_line = table.lines[i];
    if (!has_slash(type_line)) fail_load(messages::corrupt_verb_data_1);
    int32_t subject, object;
    read_verb_types(type_line, lookup, &subject, &object);
    if (subject < 0 || object < 0) fail_verb_types(poet, subject, object);
    for (++i; stored < count && !has_slash(table.lines[i]); ++i)
      poet->verbs[stored++] =
          VerbEntry{duplicate_string(table.lines[i]), subject, object, table.line_numbers[i], 0, false, false, false};
  }
  complete_templates(poet);
}

void read_qualities(const LineTable& table, const TypeLookup& lookup, PoetData* poet) {
  Section section = find_section(table, qualities_start);
  for (int32_t i = section.start + 1; i < section.end;) {
    const char* type_line = table.lines[i];
    if (std::strchr(type_line, '(') != nullptr) fail_load(messages::corrupt_quality_data);
    int32_t found = find_type(lookup, type_line);
    if (found < 0) fail_load(messages::failed_to_find_type);
    TypeEntry* type = &poet->types[found];
    type->quality_count = 0;
    int32_t count = 0;
    while (i + 1 + count < section.end && std::strchr(table.lines[i + 1 + count], '(') != nullptr) ++count;
    // A group without quality lines asks for zero bytes, which the allocator refuses.
    type->qualities = tracked_array<NounEntry>(count, nullptr);
    type->quality_count = count;
    type->group_line = i;
    for (int32_t j = 0; j < count; ++j) {
      size_t length = parse_noun_line(table.lines[i + 1 + j], &type->qualities[j], lookup);
      poet->phrases_hold_star |= std::memchr(type->qualities[j].text, '*', length) != nullptr;
      poet->longest_quality_text = std::max(poet->longest_quality_text, static_cast<int64_t>(length));
    }
    i += count + 1;
  }
}
