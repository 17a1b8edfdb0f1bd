// What -C says of each fault of a poet file: the line, what is wrong, and
// how to mend it.

#include "check/fault_findings.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "check/findings.h"
#include "poet/loader.h"
#include "poet/poet.h"
#include "poet/types.h"
#include "support/session.h"

namespace {

// By SectionName.
const char* const section_names[4] = {"exclamations", "nouns", "verbs", "qualities"};
// Both tables are indexed by SectionName, so their order must follow that enum. These names
// complete "holds no ...", which is why the last is a group and not a quality.
const char* const entry_names[4] = {"exclamation", "noun", "verb", "quality group"};

// Turns an index into the table into the line number of the file, the only one a reader can use.
// `line` must be a real index: a fault without a line, or a marker that was not found, has none,
// and callers rule those out first.
int32_t file_line(const LineTable& table, int32_t line) { return table.line_numbers[line]; }

// For the kinds of fault that nouns and qualities share.
const char* kind_of(const Fault& fault) { return fault.quality ? "quality" : "noun"; }

// A line that is `marker` but for its case or blanks in front, or -1.
int32_t misspelt_marker(const LineTable& table, const char* marker) {
  for (int32_t i = 0; i < table.line_count; ++i) {
    const char* line = table.lines[i];
    while (is_blank(*line)) ++line;
    // The comparison runs to the end of both texts, so "  &nouns" is taken for &NOUNS but "&NOUN"
    // is not: only case and leading blanks are forgiven. The first such line wins.
    if (strcasecmp(line, marker) == 0) return i;
  }
  return -1;
}

bool every_marker_missing(const LineTable& table) {
  // A marker that was not found holds line_count, one past the last index.
  return std::all_of(table.markers, table.markers + marker_count,
                     [&](int32_t line) { return line == table.line_count; });
}

// The first "(" of `line` and what follows up to its ")", or an empty view.
std::string_view parenthesis(const char* line) {
  const char* open = std::strchr(line, '(');
  if (open == nullptr) return {};
  const char* close = std::strchr(open, ')');
  // A parenthesis is given whole only up to 16 characters, both brackets included: "(xe)" gives 4.
  // One that is longer or never closed gives the "(" alone, so a long aside is not repeated in the
  // message, and the caller can tell by the size that there is nothing to show.
  size_t length = close != nullptr && close - open < 16 ? static_cast<size_t>(close - open) + 1 : 1;
  return std::string_view(open, length);
}

void add_file_fault(Session* session, Findings* findings, const Fault& fault, const char* file_name) {
  switch (fault.kind) {
    case FaultKind::cannot_open:
      add_finding(session, findings, 0, FindingKind::cannot_open,
                  {"Cannot open ", file_name, ": ", std::strerror(fault.error)});
      // The second argument joins the remedy to the finding: ". " where the remedy is a sentence
      // of its own, ": " where it runs on in lower case.
      add_fix(session, findings, ". ", {"Check the file's name and that it may be read."});
      break;
    case FaultKind::cannot_read:
      add_finding(session, findings, 0, FindingKind::cannot_read,
                  {"Cannot read ", file_name,
                   " whole: ", fault.error != 0 ? std::strerror(fault.error) : "it ended before its size"});
      // An error of 0 means that no system error was reported, and the file simply gave fewer
      // bytes than its size promised.
      add_fix(session, findings, ". ", {"Give a file that can be read to its end, not a folder."});
      break;
    default:  // too_large
      add_finding(session, findings, 0, FindingKind::too_large,
                  {file_name, " holds ", number(fault.size), " bytes, too many"});
      add_fix(session, findings, ": ", {"a poet file must be smaller than 2147483647 bytes."});
  }
}

void add_missing_marker(Session* session, Findings* findings, const LineTable& table, Marker marker) {
  if (every_marker_missing(table)) {
    // When all the markers are missing, one finding speaks for the eight. It is tied to the first
    // marker, and the faults of the other seven return without a word.
    if (marker == exclamations_start)
      add_finding(session, findings, 0, FindingKind::no_markers,
                  {"The file has none of the section markers &EXCLAMATIONS, &ENDEXCLAMATIONS, &NOUNS, &ENDNOUNS, "
                   "&VERBS, &ENDVERBS, &QUALITIES and &ENDQUALITIES: it is no poet file, or its markers are "
                   "misspelt."});
    return;
  }
  const char* name = marker_names[marker];
  const char* section = section_names[section_of(marker)];
  int32_t near = misspelt_marker(table, name);
  if (near >= 0) {
    Quote q = quote(table.lines[near]);
    add_finding(session, findings, file_line(table, near), FindingKind::misspelt_marker,
                {"\"", q.text, q.ellipsis, "\" is not the marker ", name});
    add_fix(session, findings, ": ", {"a marker stands alone at the start of its line, in capitals."});
  } else if (starts_section(marker)) {
    add_finding(session, findings, 0, FindingKind::missing_marker,
                {"No line is ", name, ", the start of the ", section, " section"});
    add_fix(session, findings, ": ", {"add it on a line of its own, before the ", section, "."});
  } else {
    add_finding(session, findings, 0, FindingKind::missing_marker,
                {"No line is ", name, ", the end of the ", section, " section"});
    add_fix(session, findings, ": ", {"add it on a line of its own, after the ", section, "."});
  }
}

// Names each type line of a verbs section without verbs that was meant for
// a verb, as its words in front tell: it holds a slash, so the loader read
// it as a type line. Returns whether there was one.
bool add_verbs_with_slashes(Session* session, Findings* findings, const Load& load) {
  const LineTable& table = load.lines;
  bool found = false;
  for (int32_t k = 0; k < load.groups.verb_type_line_count; ++k) {
    int32_t i = load.groups.verb_type_lines[k];
    const char* text = table.lines[i];
    // A line that begins with a slash or a blank was meant as a type line, and is left to the
    // caller's general finding. "eats/drinks" begins with a word, so it is named here.
    if (text[0] == '/' || is_blank(text[0])) continue;
    Quote q = quote(text);
    add_finding(session, findings, file_line(table, i), FindingKind::verb_with_slash,
                {"\"", q.text, q.ellipsis, "\" holds a slash, so it is read as a type line, not a verb"});
    add_fix(session, findings, ": ", {"a verb holds no slash."});
    found = true;
  }
  return found;
}

void add_empty_section(Session* session, Findings* findings, const Load& load, Marker start_marker) {
  const LineTable& table = load.lines;
  Marker end_marker = end_marker_of(start_marker);
  int32_t start = table.markers[start_marker];
  int32_t end = table.markers[end_marker];
  SectionName name = section_of(start_marker);
  const char* section = section_names[name];
  // Three cases leave a section empty, and this one must come first: with the end above the start,
  // the lines between them say nothing about the section's contents. The finding points at the end
  // marker, since that is the line to move.
  if (end < start) {
    add_finding(session, findings, file_line(table, end), FindingKind::end_above_start,
                {marker_names[end_marker], " stands above ", marker_names[start_marker], " (line ",
                 number(file_line(table, start)), ")"});
    add_fix(session, findings, ": ",
            {"a section is the lines between its start and its end, so move ", marker_names[end_marker], " below the ",
             section, "."});
  } else if (name == verbs_section && end > start + 1) {
    // If some line was meant as a verb, the findings on those lines already tell why the section
    // has none, so the general one is left out.
    if (add_verbs_with_slashes(session, findings, load)) return;
    add_finding(session, findings, file_line(table, start), FindingKind::type_lines_only,
                {"the verbs section holds type lines only"});
    add_fix(session, findings, ": ", {"put verb lines under each type line."});
  } else {
    add_finding(session, findings, file_line(table, start), FindingKind::empty_section,
                {"the ", section, " section holds no ", entry_names[name]});
    add_fix(session, findings, ": ",
            {"put at least one between ", marker_names[start_marker], " and ", marker_names[end_marker], "."});
  }
}

void add_verb_type_line(Session* session, Findings* findings, const Fault& fault, const Load& load) {
  const char* text = load.lines.lines[fault.line];
  Quote q = quote(text);
  int32_t line = file_line(load.lines, fault.line);
  // The tests go from the first character inward, and their order matters, since a line with a
  // blank in front does not begin with a slash either. " /person/thing/" stops here, "eats/drinks"
  // at the next test, and "/person/" at the third, where the subject is known but no object is.
  if (is_blank(text[0])) {
    add_finding(session, findings, line, FindingKind::type_line_blank_in_front,
                {"the type line \"", q.text, q.ellipsis, "\" begins with a blank"});
    add_fix(session, findings, ": ", {"write it with nothing in front, as /person/thing/."});
  } else if (text[0] != '/') {
    add_finding(session, findings, line, FindingKind::verb_with_slash,
                {"\"", q.text, q.ellipsis,
                 "\" holds a slash, so it is read as a type line, but it does not begin with a type"});
    add_fix(session, findings, ": ",
            {"a verb holds no slash, and a type line begins with its subject's type, as /person/thing/."});
  } else if (fault.subject >= 0) {
    // fault.subject is an index into the types, negative when the loader found none, so the name
    // may be looked up only in this branch.
    add_finding(session, findings, line, FindingKind::type_line_without_object,
                {"the type line \"", q.text, q.ellipsis, "\" names the subject's type ",
                 load.poet->types[fault.subject].name, " but no object's type"});
    add_fix(session, findings, ": ", {"write both, as /person/thing/."});
  } else {
    add_finding(session, findings, line, FindingKind::type_line_without_types,
                {"the type line \"", q.text, q.ellipsis, "\" names no type"});
    add_fix(session, findings, ": ",
            {"write the subject's and the object's types, each between slashes, as /person/thing/."});
  }
}

void add_group_type_line(Session* session, Findings* findings, const Fault& fault, const LineTable& table) {
  const char* text = table.lines[fault.line];
  Quote q = quote(text);
  int32_t line = file_line(table, fault.line);
  // A bare "crown" ends here, for it holds no slash at all. "crown/thing/" begins with a word and
  // is taken for a quality that lacks its gender marker. What is left begins with a slash or a
  // blank, such as "/person/thing/", and holds more than one type's name.
  if (std::strchr(text, '/') == nullptr) {
    add_finding(
        session, findings, line, FindingKind::group_line_names_no_type,
        {"\"", q.text, q.ellipsis, "\" holds no \"(\", so it is read as a group's type line, but it names no type"});
    add_fix(session, findings, ": ",
            {"write the group's type, as /person/, or give the quality its gender marker and types."});
  } else if (text[0] != '/' && !is_blank(text[0])) {
    add_finding(session, findings, line, FindingKind::group_line_not_a_type,
                {"\"", q.text, q.ellipsis,
                 "\" holds no \"(\", so it is read as a group's type line, but it is no type's name"});
    add_fix(session, findings, ": ", {"if it is a quality, give it its gender marker, as crown(it)/thing/."});
  } else {
    add_finding(session, findings, line, FindingKind::group_line_not_one_type,
                {"the group's type line \"", q.text, q.ellipsis, "\" is not one type's name alone"});
    add_fix(session, findings, ": ", {"write the type and nothing else, as /person/."});
  }
}

// Says which types the nouns carry and which pairs the verbs ask for, in the
// order of the file.
void add_no_verb_fits(Session* session, Findings* findings, const PoetData& poet) {
  // The types are numbered from the last one found: the carried ones, from
  // the highest index down, are in the order of the file.
  bool* carried = carried_types(session, poet);
  // No type is listed twice, so type_count is room enough. This and `pairs` lie in the scratch,
  // which check_load gives back at its end.
  auto listed = allocate_array<int32_t>(session, &session->scratch, poet.type_count, nullptr);
  int32_t listed_count = 0;
  for (int32_t type = poet.type_count - 1; type >= 0; --type)
    if (carried[type]) listed[listed_count++] = type;
  // Each pair of types once, by its first verb, in the order of the file.
  struct Pair {
    int64_t key;
    int32_t first_verb;
  };
  auto pairs = allocate_array<Pair>(session, &session->scratch, poet.verb_count, nullptr);
  for (int32_t i = 0; i < poet.verb_count; ++i)
    pairs[i] = Pair{verb_pair_key(poet.type_count, poet.verbs[i].subject_type, poet.verbs[i].object_type), i};
  // Two sorts are needed: this one brings equal pairs together, and the later one restores the
  // order of the file. It must be stable, because std::unique keeps the first of each run and that
  // has to be the earliest verb. Keys 5, 2, 5 for verbs 0, 1, 2 become 2 (verb 1), 5 (verb 0), 5
  // (verb 2); the last is dropped, and sorting by verb gives 5, then 2.
  std::stable_sort(pairs, pairs + poet.verb_count, [](const Pair& a, const Pair& b) { return a.key < b.key; });
  auto pair_count = static_cast<int32_t>(
      std::unique(pairs, pairs + poet.verb_count, [](const Pair& a, const Pair& b) { return a.key == b.key; }) - pairs);
  std::sort(pairs, pairs + pair_count, [](const Pair& a, const Pair& b) { return a.first_verb < b.first_verb; });

  // The text is built piece by piece, as the lists can have any length. Each extend_finding adds
  // to this finding, so no other may be added before the add_fix that closes it.
  add_finding(session, findings, 0, FindingKind::no_verb_fits, {"No verb fits any pair of nouns: the nouns carry "});
  extend_by_list(session, findings, listed_count,
                 [&](int32_t i) { extend_finding(session, findings, poet.types[listed[i]].name); });
  extend_finding(session, findings, ", and the verbs ask for ");
  extend_by_list(session, findings, pair_count, [&](int32_t p) {
    // The pair is named through its first verb, whose line is given as the place to look; later
    // verbs that ask for the same pair are not mentioned.
    const VerbEntry& verb = poet.verbs[pairs[p].first_verb];
    for (std::string_view part : {std::string_view(poet.types[verb.subject_type].name), std::string_view(" and "),
                                  std::string_view(poet.types[verb.object_type].name), std::string_view(" (line ")})
      extend_finding(session, findings, part);
    extend_finding(session, findings, number(verb.line_number));
    extend_finding(session, findings, ")");
  });
  extend_finding(session, findings, " as subject and object");
  add_fix(session, findings, ". ",
          {"Give some nouns the types that a verb asks for, or a verb the types that the nouns carry."});
}

}  // namespace

void add_file_findings(Session* session, Findings* findings, const Load& load) {
  // UTF-16 is tested first and shuts out the other finding: plain Latin letters in it have a zero
  // byte each, so a NUL byte there is a sign of the encoding and not a fault of its own.
  if (load.utf16 != Utf16::none) {
    bool little = load.utf16 == Utf16::little_endian;
    add_finding(session, findings, 0, FindingKind::utf16,
                {"The file is UTF-16 (", little ? "little" : "big",
                 "-endian), not UTF-8: its text is read byte by byte, so no marker or type in it is found"});
    add_fix(session, findings, ". ", {"Save the file as UTF-8."});
  } else if (load.nul_at >= 0) {
    // nul_at counts from 0, and is negative when there is none. In a file of 100 bytes with nul_at
    // 40, the message names byte 41 and says that 59 bytes after it are never read.
    add_finding(session, findings, load.nul_line, FindingKind::nul_byte,
                {"a NUL byte (byte ", number(load.nul_at + 1), " of the file) ends the file's text here: the ",
                 number(load.size - load.nul_at - 1), " bytes after it are never read"});
    add_fix(session, findings, ". ", {"Remove it."});
  }
}

void add_fault_finding(Session* session, Findings* findings, const Fault& fault, const Load& load,
                       const char* file_name) {
  const LineTable& table = load.lines;
  const char* text = fault.line >= 0 ? table.lines[fault.line] : "";
  int32_t line = fault.line >= 0 ? file_line(table, fault.line) : 0;
  Quote q = quote(text);
  // Each case returns, and there is no default: a kind of fault without a case here would add no
  // finding at all.
  switch (fault.kind) {
    case FaultKind::cannot_open:
    case FaultKind::cannot_read:
    case FaultKind::too_large:
      return add_file_fault(session, findings, fault, file_name);
    case FaultKind::no_types:
      // A file without text names no type either, so this is tested first, to give the plainer
      // reason. Such a file is held as a single empty line.
      if (table.line_count == 1 && table.lines[0][0] == '\0') {
        add_finding(session, findings, 0, FindingKind::no_text,
                    {"The file holds no text: it is empty, or holds only comments and blank lines"});
        return add_fix(session, findings, ". ", {"A poet file has four sections; see the guide to the poet file."});
      }
      add_finding(session, findings, 0, FindingKind::no_types, {"No line names a type"});
      return add_fix(session, findings, ": ",
                     {"a type is a name between two slashes, as /person/, and every noun, quality and verb group "
                      "needs one."});
    case FaultKind::missing_marker:
      return add_missing_marker(session, findings, table, fault.marker);
    case FaultKind::empty_section:
      return add_empty_section(session, findings, load, fault.marker);
    case FaultKind::no_gender: {
      std::string_view found = parenthesis(text);
      // Only a closed parenthesis is shown as the marker that was not understood: for
      // "king(xe)/person/" the message adds that "(xe)" is none. With no "(", or one left open,
      // the aside is dropped.
      bool odd = found.size() > 1;
      add_finding(session, findings, line, FindingKind::no_gender,
                  {kind_of(fault), " \"", q.text, q.ellipsis, "\" has no gender marker", odd ? " (\"" : "",
                   odd ? found : "", odd ? "\" is none)" : ""});
      return add_fix(session, findings, ": ",
                     {"write one of (he), (she), (it), (they), (i) and (we) after its text, in lower case."});
    }
    case FaultKind::no_types_in_line:
      add_finding(session, findings, line, FindingKind::no_types_in_line,
                  {kind_of(fault), " \"", q.text, q.ellipsis, "\" has no type",
                   std::strchr(text, '/') != nullptr ? " (it holds one slash)" : ""});
      return add_fix(session, findings, ": ",
                     {"write its types after the marker, each between slashes, as the king(he)/person/."});
    case FaultKind::verbs_begin_with_verb:
      add_finding(
          session, findings, line, FindingKind::verbs_begin_with_verb,
          {"the verbs section begins with the verb \"", q.text, q.ellipsis, "\", which has no type line above it"});
      return add_fix(session, findings, ": ", {"begin the section with a type line, as /person/thing/."});
    case FaultKind::verb_type_line:
      return add_verb_type_line(session, findings, fault, load);
    case FaultKind::qualities_begin_with_quality:
      add_finding(session, findings, line, FindingKind::qualities_begin_with_quality,
                  {"the qualities section begins with the quality \"", q.text, q.ellipsis, "\""});
      return add_fix(session, findings, ": ", {"begin each group with the line of its type, as /person/."});
    case FaultKind::group_type_line:
      return add_group_type_line(session, findings, fault, table);
    case FaultKind::empty_group:
      add_finding(session, findings, line, FindingKind::empty_group,
                  {"the group of ", q.text, q.ellipsis, " holds no quality"});
      return add_fix(session, findings, ": ", {"put qualities under it, or remove the line."});
    case FaultKind::no_verb_fits:
      return add_no_verb_fits(session, findings, *load.poet);
  }
}
