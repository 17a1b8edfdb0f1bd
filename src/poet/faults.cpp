// Faults of a poet file: the fixed messages of a normal load, and what -C
// says of the same fault instead.

#include "poet/faults.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "poet/findings.h"
#include "poet/line_table.h"
#include "poet/poet.h"
#include "support/messages.h"
#include "support/tracked.h"

namespace {

// Quoted texts are cut to this many bytes, so that a finding stays a line.
constexpr size_t longest_quote = 72;

const char* const section_names[4] = {"exclamations", "nouns", "verbs", "qualities"};
const char* const entry_names[4] = {"exclamation", "noun", "verb", "quality group"};

// `text` in quotes, cut short with "..." when it is long.
struct Quote {
  std::string_view text;
  std::string_view ellipsis;
};

Quote quote(std::string_view text) {
  if (text.size() <= longest_quote) return Quote{text, ""};
  return Quote{text.substr(0, longest_quote), "..."};
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

int32_t file_line(const LineTable& table, int32_t line) { return table.line_numbers[line]; }

[[noreturn]] void reject_line(Session* session, const char* message) {
  write_text(session, message);
  quit_program(session, messages::it_went_wrong);
}

// A line that is `marker` but for its case or blanks in front, or -1.
int32_t misspelt_marker(const LineTable& table, const char* marker) {
  for (int32_t i = 0; i < table.line_count; ++i) {
    const char* line = table.lines[i];
    while (is_blank(*line)) ++line;
    if (strcasecmp(line, marker) == 0) return i;
  }
  return -1;
}

bool every_marker_missing(const LineTable& table) {
  for (int m = 0; m < marker_count; ++m)
    if (table.markers[m] != table.line_count) return false;
  return true;
}

// The first "(" of `line` and what follows up to its ")", or an empty view.
std::string_view parenthesis(const char* line) {
  const char* open = std::strchr(line, '(');
  if (open == nullptr) return {};
  const char* close = std::strchr(open, ')');
  size_t length = close != nullptr && close - open < 16 ? static_cast<size_t>(close - open) + 1 : 1;
  return std::string_view(open, length);
}

// Extends the finding added last by `count` items as "a, b and c", ten at
// most, then "and N more".
template <typename Item>
void extend_by_list(Session* session, Findings* report, int32_t count, Item item) {
  constexpr int32_t shown = 10;
  int32_t listed = std::min(count, shown);
  for (int32_t i = 0; i < listed; ++i) {
    if (i > 0) extend_finding(session, report, i + 1 == listed && count <= shown ? " and " : ", ");
    item(i);
  }
  if (count > shown) {
    extend_finding(session, report, " and ");
    extend_finding(session, report, number(count - shown));
    extend_finding(session, report, " more");
  }
}

}  // namespace

void fail_load(Session* session, const char* message) {
  write_text(session, message);
  quit_program(session, messages::couldnt_load_poet);
}

void fault_cannot_open(Session* session, Findings* report, const char* file_name, int error) {
  if (report == nullptr) fail_load(session, messages::unable_to_open_poet_file);
  add_finding(
      session, report, 0,
      {"Cannot open ", file_name, ": ", std::strerror(error), ". Check the file's name and that it may be read."});
  end_check(session, report);
}

void fault_cannot_read(Session* session, Findings* report, const char* file_name, int error) {
  if (report == nullptr) fail_load(session, messages::trouble_reading_poet_file);
  add_finding(session, report, 0,
              {"Cannot read ", file_name, " whole: ", error != 0 ? std::strerror(error) : "it ended before its size",
               ". Give a regular file, not a pipe or a folder."});
  end_check(session, report);
}

void fault_too_large(Session* session, Findings* report, const char* file_name, int64_t size) {
  if (report == nullptr) fail_load(session, messages::trouble_reading_poet_file);
  add_finding(
      session, report, 0,
      {file_name, " holds ", number(size), " bytes, too many: a poet file must be smaller than 2147483647 bytes."});
  end_check(session, report);
}

void note_nul(Session* session, Findings* report, const char* text, int64_t offset, int64_t size) {
  int32_t line = 1 + static_cast<int32_t>(std::count(text, text + offset, '\n'));
  add_finding(session, report, line,
              {"a NUL byte (byte ", number(offset + 1), " of the file) ends the file's text here: the ",
               number(size - offset - 1), " bytes after it are never read. Remove it."});
}

void fault_no_types(Session* session, Findings* report, const LineTable& table) {
  if (table.line_count == 1 && table.lines[0][0] == '\0') {
    add_finding(session, report, 0,
                {"The file holds no text: it is empty, or holds only comments and blank lines. A poet file has four "
                 "sections; see the guide to the poet file."});
    end_check(session, report);
  }
  add_finding(session, report, 0,
              {"No line names a type: a type is a name between two slashes, as /person/, and every noun, quality "
               "and verb group needs one."});
  report->sections_unreadable = true;
}

void fault_missing_marker(Session* session, Findings* report, const LineTable& table, int marker) {
  if (report == nullptr) {
    write_text(session, messages::couldnt_find);
    write_text(session, marker_names[marker]);
    fail_load(session, "\n");
  }
  report->sections_unreadable = true;
  if (every_marker_missing(table)) {
    if (marker == exclamations_start)
      add_finding(
          session, report, 0,
          {"The file has none of the section markers &EXCLAMATIONS, &ENDEXCLAMATIONS, &NOUNS, &ENDNOUNS, "
           "&VERBS, &ENDVERBS, &QUALITIES and &ENDQUALITIES: it is no poet file, or its markers are misspelt."});
    return;
  }
  const char* name = marker_names[marker];
  const char* section = section_names[marker / 2];
  int32_t near = misspelt_marker(table, name);
  if (near >= 0) {
    Quote q = quote(table.lines[near]);
    add_finding(session, report, file_line(table, near),
                {"\"", q.text, q.ellipsis, "\" is not the marker ", name,
                 ": a marker stands alone at the start of its line, in capitals."});
  } else if (marker % 2 == 0) {
    add_finding(session, report, 0,
                {"No line is ", name, ", the start of the ", section,
                 " section: add it on a line of its own, before the ", section, "."});
  } else {
    add_finding(session, report, 0,
                {"No line is ", name, ", the end of the ", section, " section: add it on a line of its own, after the ",
                 section, "."});
  }
}

void fault_empty_section(Session* session, Findings* report, const LineTable& table, int start_marker,
                         const char* message) {
  if (report == nullptr) fail_load(session, message);
  report->sections_unreadable = true;
  int32_t start = table.markers[start_marker];
  int32_t end = table.markers[start_marker + 1];
  const char* section = section_names[start_marker / 2];
  if (end < start) {
    add_finding(session, report, file_line(table, end),
                {marker_names[start_marker + 1], " stands above ", marker_names[start_marker], " (line ",
                 number(file_line(table, start)), "): a section is the lines between its start and its end, so move ",
                 marker_names[start_marker + 1], " below the ", section, "."});
  } else if (start_marker == verbs_start && end > start + 1) {
    add_finding(session, report, file_line(table, start),
                {"the verbs section holds type lines only: put verb lines under each type line."});
  } else {
    add_finding(session, report, file_line(table, start),
                {"the ", section, " section holds no ", entry_names[start_marker / 2], ": put at least one between ",
                 marker_names[start_marker], " and ", marker_names[start_marker + 1], "."});
  }
}

void fault_no_gender(Session* session, const EntryPlace* place, const char* line) {
  if (place == nullptr) {
    write_text(session, messages::trouble_on_line);
    write_text(session, line);
    write_text(session, "\n");
    reject_line(session, messages::couldnt_find_genda_of_noun);
  }
  Quote q = quote(line);
  std::string_view found = parenthesis(line);
  bool odd = !found.empty() && found.size() > 1;
  add_finding(session, place->report, place->line_number,
              {place->kind, " \"", q.text, q.ellipsis, "\" has no gender marker", odd ? " (\"" : "", odd ? found : "",
               odd ? "\" is none)" : "",
               ": write one of (he), (she), (it), (they), (i) and (we) after its text, in lower case."});
}

void fault_no_types_in_line(Session* session, const EntryPlace* place, const char* line) {
  if (place == nullptr) reject_line(session, messages::no_types_found_for_verb);
  place->report->types_unread = true;
  Quote q = quote(line);
  bool one_slash = std::strchr(line, '/') != nullptr;
  add_finding(session, place->report, place->line_number,
              {place->kind, " \"", q.text, q.ellipsis, "\" has no type", one_slash ? " (it holds one slash)" : "",
               ": write its types after the marker, each between slashes, as the king(he)/person/."});
}

void fault_verbs_begin_with_verb(Session* session, Findings* report, const LineTable& table, int32_t line) {
  if (report == nullptr) fail_load(session, messages::corrupt_verb_data_1);
  report->types_unread = true;
  Quote q = quote(table.lines[line]);
  add_finding(session, report, file_line(table, line),
              {"the verbs section begins with the verb \"", q.text, q.ellipsis,
               "\", which has no type line above it: begin the section with a type line, as /person/thing/."});
}

void fault_verb_type_line(Session* session, Findings* report, const PoetData* poet, const LineTable& table,
                          int32_t line, int32_t subject, int32_t object) {
  if (report == nullptr) {
    if (subject >= 0) {
      write_text(session, messages::subject_is);
      write_text(session, poet->types[subject].name);
      write_text(session, "\n");
    }
    if (object >= 0) {
      write_text(session, messages::object_is);
      write_text(session, poet->types[object].name);
      write_text(session, "\n");
    }
    fail_load(session, messages::corrupt_verb_data_2);
  }
  report->types_unread = true;
  const char* text = table.lines[line];
  Quote q = quote(text);
  int32_t number_in_file = file_line(table, line);
  if (is_blank(text[0])) {
    add_finding(session, report, number_in_file,
                {"the type line \"", q.text, q.ellipsis,
                 "\" begins with a blank: write it with nothing in front, as /person/thing/."});
  } else if (text[0] != '/') {
    add_finding(session, report, number_in_file,
                {"\"", q.text, q.ellipsis,
                 "\" holds a slash, so it is read as a type line, but it does not begin with a type: a verb holds no "
                 "slash, and a type line begins with its subject's type, as /person/thing/."});
  } else if (subject >= 0) {
    add_finding(session, report, number_in_file,
                {"the type line \"", q.text, q.ellipsis, "\" names the subject's type ", poet->types[subject].name,
                 " but no object's type: write both, as /person/thing/."});
  } else {
    add_finding(session, report, number_in_file,
                {"the type line \"", q.text, q.ellipsis,
                 "\" names no type: write the subject's and the object's types, each between slashes, as "
                 "/person/thing/."});
  }
}

void note_type_line_without_verbs(Session* session, Findings* report, const LineTable& table, int32_t line) {
  const char* text = table.lines[line];
  Quote q = quote(text);
  bool verb_like = text[0] != '/';
  add_finding(session, report, file_line(table, line),
              {verb_like ? "\"" : "the type line \"", q.text, q.ellipsis,
               verb_like ? "\" holds a slash, so it is read as a type line, and it has no verb under it: a verb holds "
                           "no slash."
                         : "\" has no verb under it, so its types apply to none: put verbs under it, or remove it."});
}

void fault_qualities_begin_with_quality(Session* session, Findings* report, const LineTable& table, int32_t line) {
  if (report == nullptr) fail_load(session, messages::corrupt_quality_data);
  report->types_unread = true;
  Quote q = quote(table.lines[line]);
  add_finding(session, report, file_line(table, line),
              {"the qualities section begins with the quality \"", q.text, q.ellipsis,
               "\": begin each group with the line of its type, as /person/."});
}

void fault_group_type_line(Session* session, Findings* report, const LineTable& table, int32_t line) {
  if (report == nullptr) fail_load(session, messages::failed_to_find_type);
  report->types_unread = true;
  const char* text = table.lines[line];
  Quote q = quote(text);
  int32_t number_in_file = file_line(table, line);
  if (std::strchr(text, '/') == nullptr) {
    add_finding(session, report, number_in_file,
                {"\"", q.text, q.ellipsis,
                 "\" holds no \"(\", so it is read as a group's type line, but it names no type: write the group's "
                 "type, as /person/, or give the quality its gender marker and types."});
  } else if (text[0] != '/' && !is_blank(text[0])) {
    add_finding(session, report, number_in_file,
                {"\"", q.text, q.ellipsis,
                 "\" holds no \"(\", so it is read as a group's type line, but it is no type's name: if it is a "
                 "quality, give it its gender marker, as crown(it)/thing/."});
  } else {
    add_finding(session, report, number_in_file,
                {"the group's type line \"", q.text, q.ellipsis,
                 "\" is not one type's name alone: write the type and nothing else, as /person/."});
  }
}

void fault_empty_group(Session* session, Findings* report, const LineTable& table, int32_t line) {
  Quote q = quote(table.lines[line]);
  add_finding(session, report, file_line(table, line),
              {"the group of ", q.text, q.ellipsis, " holds no quality: put qualities under it, or remove the line."});
}

void fault_no_verb_fits(Session* session, Findings* report, const PoetData* poet) {
  if (report == nullptr) fail_load(session, messages::no_verb_fits_any_pair_of_nouns);
  if (report->types_unread) return;  // the faults that lost types are the cause
  // The types the nouns carry, and each pair of types the verbs ask for, in
  // the order of the file.
  auto carried = tracked_array<int32_t>(session, std::max(poet->type_count, 1), nullptr);
  auto seen = tracked_array<bool>(session, std::max(poet->type_count, 1), nullptr);
  std::fill_n(seen, poet->type_count, false);
  int32_t carried_count = 0;
  for (int32_t i = 0; i < poet->noun_count; ++i)
    for (int32_t k = 0; k < poet->nouns[i].type_count; ++k) {
      int32_t type = poet->nouns[i].type_indices[k];
      if (!seen[type]) carried[carried_count++] = type;
      seen[type] = true;
    }
  // Each pair of types once, by its first verb, in the order of the file.
  struct Pair {
    int64_t key;
    int32_t first_verb;
  };
  auto pairs = tracked_array<Pair>(session, std::max(poet->verb_count, 1), nullptr);
  int32_t pair_count = 0;
  for (int32_t i = 0; i < poet->verb_count; ++i) {
    const VerbEntry& verb = poet->verbs[i];
    if (verb.subject_type < 0) continue;  // under a faulty type line, reported already
    pairs[pair_count++] = Pair{verb_pair_key(poet->type_count, verb.subject_type, verb.object_type), i};
  }
  std::sort(pairs, pairs + pair_count,
            [](const Pair& a, const Pair& b) { return a.key != b.key ? a.key < b.key : a.first_verb < b.first_verb; });
  pair_count = static_cast<int32_t>(
      std::unique(pairs, pairs + pair_count, [](const Pair& a, const Pair& b) { return a.key == b.key; }) - pairs);
  std::sort(pairs, pairs + pair_count, [](const Pair& a, const Pair& b) { return a.first_verb < b.first_verb; });
  if (pair_count == 0) {  // every verb stands under a faulty type line, reported already
    tracked_free(session, pairs);
    tracked_free(session, seen);
    tracked_free(session, carried);
    return;
  }
  add_finding(session, report, 0, {"No verb fits any pair of nouns: the nouns carry "});
  extend_by_list(session, report, carried_count,
                 [&](int32_t i) { extend_finding(session, report, poet->types[carried[i]].name); });
  extend_finding(session, report, ", and the verbs ask for ");
  extend_by_list(session, report, pair_count, [&](int32_t p) {
    const VerbEntry& verb = poet->verbs[pairs[p].first_verb];
    for (std::string_view part : {std::string_view(poet->types[verb.subject_type].name), std::string_view(" and "),
                                  std::string_view(poet->types[verb.object_type].name), std::string_view(" (line ")})
      extend_finding(session, report, part);
    extend_finding(session, report, number(verb.line_number));
    extend_finding(session, report, ")");
  });
  extend_finding(session, report,
                 " as subject and object. Give some nouns the types that a verb asks for, or a verb the types that "
                 "the nouns carry.");
  tracked_free(session, pairs);
  tracked_free(session, seen);
  tracked_free(session, carried);
}
