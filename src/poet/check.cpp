// The vocabulary check: what of a loaded poet file can never appear in a poem,
// and what looks like a slip, each with its line in the file as written.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "poet/poet.h"
#include "support/platform.h"
#include "support/tracked.h"

namespace {

// The longest phrase the composer's buffers hold without growing.
constexpr int64_t longest_plain_phrase = 255;

// The kind decides which of a finding's text, name and number hold a value, so write_finding must
// read them by this table. A new kind needs its own case there, because that switch has no default
// and would print only the line prefix and a newline.
enum FindingKind {
  verb_never_used,        // text: the template; name: the type nothing carries
  verb_lacked,            // text: the template; number: 1 "*sub", 2 "*obj", 3 both
  fits_no_verb,           // text: the entry's; name: "noun" or "quality"
  names_a_type_twice,     // likewise
  phrase_too_long,        // likewise; number: the phrase's length
  type_named_once,        // name: the type
  qualities_never_drawn,  // name: the type
};

// The text and name are borrowed, not copied, so the poet's strings must stay in place until the
// findings are printed. The line is the number in the file as written, not an index into the line
// table.
struct Finding {
  int32_t line;
  int32_t order;  // keeps findings of one line in the order they were found
  FindingKind kind;
  const char* text;
  const char* name;
  int64_t number;
};

struct Findings {
  Finding* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
};

// The order is the count before the increment, so it rises 0, 1, 2 over the whole check and does
// not restart on each line.
void add(Findings* findings, int32_t line, FindingKind kind, const char* text, const char* name, int64_t number = 0) {
  // The first finding makes room for 64 and a full array doubles, 64 to 128 to 256. Without
  // findings nothing is allocated and the items stay null.
  if (findings->count == findings->capacity) {
    findings->capacity = findings->capacity == 0 ? 64 : 2 * findings->capacity;
    findings->items =
        static_cast<Finding*>(regrow_tracked(findings->items, sizeof(Finding), findings->count, findings->capacity));
  }
  findings->items[findings->count] = Finding{line, findings->count, kind, text, name, number};
  ++findings->count;
}

void write_number(int64_t number) {
  // The longest value, the minimum of int64_t, takes 19 digits, a sign and the terminator, 21
  // bytes in all, so nothing is cut off.
  char digits[24];
  std::snprintf(digits, sizeof digits, "%" PRId64, number);
  write_text(digits);
}

void write_quoted(const char* text) {
  write_text("\"");
  write_text(text);
  write_text("\"");
}

void write_finding(const Finding& finding) {
  write_text("Line ");
  write_number(finding.line);
  write_text(": ");
  switch (finding.kind) {
    case verb_never_used:
      write_text("verb ");
      write_quoted(finding.text);
      write_text(" can never be used: no noun or quality carries ");
      write_text(finding.name);
      break;
    case verb_lacked:
      write_text("verb ");
      write_quoted(finding.text);
      write_text(finding.number == 3   ? " lacked \"*sub\" and \"*obj\""
                 : finding.number == 1 ? " lacked \"*sub\""
                                       : " lacked \"*obj\"");
      write_text(", which was added");
      break;
    // In these three kinds the name holds the word noun or quality, which opens the sentence; they
    // differ only in what follows the quoted text.
    case fits_no_verb:
    case names_a_type_twice:
    case phrase_too_long:
      write_text(finding.name);
      write_text(" ");
      write_quoted(finding.text);
      if (finding.kind == fits_no_verb) {
        write_text(" fits no verb");
      } else if (finding.kind == names_a_type_twice) {
        write_text(" names a type twice");
      } else {
        write_text(" makes a phrase of ");
        write_number(finding.number);
        write_text(" bytes, more than 255");
      }
      break;
    case type_named_once:
      write_text("type ");
      write_text(finding.name);
      write_text(" is named on this line only");
      break;
    case qualities_never_drawn:
      write_text("qualities of ");
      write_text(finding.name);
      write_text(" can never be drawn: no noun carries it");
      break;
  }
  write_text("\n");
}

// A tracked array of `count` flags, all clear.
bool* new_flags(int32_t count) {
  auto flags = tracked_array<bool>(count, nullptr);
  std::fill_n(flags, count, false);
  return flags;
}

// Sets the flag of every type that some entry of `entries` carries.
void mark_carried(const NounEntry* entries, int32_t count, bool* carried) {
  // Type indices are used without a bounds check, so each must lie below the type count the flags
  // were made for.
  for (int32_t i = 0; i < count; ++i)
    for (int32_t k = 0; k < entries[i].type_count; ++k) carried[entries[i].type_indices[k]] = true;
}

// An entry without types gives false, and check_entry then reports it as fitting no verb.
bool carries_any(const NounEntry& entry, const bool* types) {
  for (int32_t k = 0; k < entry.type_count; ++k)
    if (types[entry.type_indices[k]]) return true;
  return false;
}

// Checks the entry read from line `line` of the line table.
void check_entry(const char* kind, const NounEntry& entry, const LineTable& table, int32_t line,
                 const bool* used_by_verbs, int64_t phrase_length, Findings* findings) {
  int32_t number = table.line_numbers[line];
  // One type shared with some verb is enough, whether that verb takes it as subject or as object.
  if (!carries_any(entry, used_by_verbs)) add(findings, number, fits_no_verb, entry.text, kind);
  const char* text = table.lines[line];
  // Types stand between slashes, so n types take n + 1 of them: "/a/b/a/" has 4 slashes and
  // declares 3. If the entry holds only 2 types, 3 > 2 reports the repeat.
  int64_t declared = std::count(text, text + std::strlen(text), '/') - 1;
  if (declared > entry.type_count) add(findings, number, names_a_type_twice, entry.text, kind);
  // A phrase of exactly 255 bytes passes and one of 256 is reported. A caller passes 0 where there
  // is no phrase to measure.
  if (phrase_length > longest_plain_phrase) add(findings, number, phrase_too_long, entry.text, kind, phrase_length);
}

void write_count(const char* label, int64_t count) {
  write_text(label);
  write_number(count);
  write_text("\n");
}

}  // namespace

// Tables for each type are filled first, from all nouns, qualities and verbs; only then are
// entries judged against them, since whether one is usable depends on what the others carry.
// Findings are gathered before anything is written, so that they can be sorted. The poet must be
// loaded, with its line table still in place.
void print_vocabulary_check(const PoetData* poet) {
  int32_t type_count = poet->type_count;
  bool* carried_by_nouns = new_flags(type_count);
  bool* carried = new_flags(type_count);
  bool* used_by_verbs = new_flags(type_count);
  auto longest_possessive = tracked_array<int64_t>(type_count, nullptr);  // of the nouns that carry each type
  std::fill_n(longest_possessive, type_count, 0);
  mark_carried(poet->nouns, poet->noun_count, carried_by_nouns);
  // The copy comes after the nouns are marked and before the qualities are, so one array ends as
  // the union and the other stays with nouns alone. Verbs are judged by the union, the drawing of
  // qualities by nouns only.
  std::copy_n(carried_by_nouns, type_count, carried);
  int64_t quality_count = 0;
  for (int32_t t = 0; t < type_count; ++t) {
    mark_carried(poet->types[t].qualities, poet->types[t].quality_count, carried);
    quality_count += poet->types[t].quality_count;
  }
  for (int32_t i = 0; i < poet->verb_count; ++i) {
    used_by_verbs[poet->verbs[i].subject_type] = true;
    used_by_verbs[poet->verbs[i].object_type] = true;
  }
  for (int32_t i = 0; i < poet->noun_count; ++i) {
    const NounEntry& noun = poet->nouns[i];
    auto possessive = static_cast<int64_t>(std::strlen(pronoun(pronoun_possessive, noun.gender)));
    for (int32_t k = 0; k < noun.type_count; ++k)
      longest_possessive[noun.type_indices[k]] = std::max(longest_possessive[noun.type_indices[k]], possessive);
  }

  Findings findings;
  for (int32_t i = 0; i < poet->verb_count; ++i) {
    const VerbEntry& verb = poet->verbs[i];
    // The subject type is tried first and the break stops at one finding, even when neither type
    // is carried.
    for (int32_t type : {verb.subject_type, verb.object_type}) {
      if (carried[type]) continue;
      add(&findings, verb.line_number, verb_never_used, verb.template_text, poet->types[type].name);
      break;
    }
    // The two flags pack into one number: subject alone 1, object alone 2, both 1 + 2 = 3, which
    // write_finding unpacks.
    if (verb.added_subject || verb.added_object)
      add(&findings, verb.line_number, verb_lacked, verb.template_text, nullptr,
          int64_t{verb.added_subject} + 2 * int64_t{verb.added_object});
  }
  // Noun i is taken to stand i + 1 lines below the nouns marker in the line table, so the two must
  // keep the same order with no line between them.
  for (int32_t i = 0; i < poet->noun_count; ++i)
    check_entry("noun", poet->nouns[i], poet->lines, poet->lines.markers[nouns_start] + 1 + i, used_by_verbs,
                static_cast<int64_t>(std::strlen(poet->nouns[i].text)), &findings);
  for (int32_t t = 0; t < type_count; ++t) {
    const TypeEntry& type = poet->types[t];
    if (type.naming_lines == 1) add(&findings, type.line_number, type_named_once, nullptr, type.name);
    // The group line is read only below here, for types that have qualities.
    if (type.quality_count == 0) continue;
    if (!carried_by_nouns[t])
      add(&findings, poet->lines.line_numbers[type.group_line], qualities_never_drawn, nullptr, type.name);
    for (int32_t q = 0; q < type.quality_count; ++q) {
      // The worst case is the longest possessive, one space and the quality. With a possessive of
      // 5 bytes, a quality of 249 gives 255 and passes, while 250 gives 256 and is reported.
      int64_t phrase = longest_possessive[t] + 1 + static_cast<int64_t>(std::strlen(type.qualities[q].text));
      check_entry("quality", type.qualities[q], poet->lines, type.group_line + 1 + q, used_by_verbs,
                  carried_by_nouns[t] ? phrase : 0, &findings);
    }
  }
  // Findings arrive by verbs, nouns and types, not by line. std::sort is not stable, so the order
  // field breaks ties within a line.
  std::sort(findings.items, findings.items + findings.count,
            [](const Finding& a, const Finding& b) { return a.line != b.line ? a.line < b.line : a.order < b.order; });

  write_count("Types: ", poet->type_count);
  write_count("Nouns: ", poet->noun_count);
  write_count("Verbs: ", poet->verb_count);
  write_count("Exclamations: ", poet->exclamation_count);
  write_count("Qualities: ", quality_count);
  for (int32_t i = 0; i < findings.count; ++i) write_finding(findings.items[i]);
  write_number(findings.count);
  write_text(" findings\n");
}
