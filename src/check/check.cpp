// The check: the faults of the load, then the slips of a file whose sections
// can be read, then the report written from the findings.

#include "check/check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "check/fault_findings.h"
#include "check/slips.h"
#include "poet/forms.h"
#include "poet/loader.h"
#include "poet/poet.h"
#include "sound/poet_sound.h"
#include "support/session.h"

namespace {

// Adds a finding for each type line of the verbs section with no verb under
// it: the loader passes over it, so its types apply to none.
void add_type_lines_without_verbs(Session* session, Findings* findings, const Load& load) {
  // Marker, type line and end are all indexes into this table; a marker that was not found holds
  // line_count, so without both markers there is no section to look through. A section of type
  // lines alone is left to add_empty_section, which says so once for the whole section instead of
  // once for each line.
  const LineTable& table = load.lines;
  int32_t start = table.markers[verbs_start];
  int32_t end = table.markers[verbs_end];
  const GroupLines& groups = load.groups;
  if (start == table.line_count || end == table.line_count) return;
  if (groups.verb_type_line_count == std::max(end - start - 1, 0)) return;  // no verbs
  for (int32_t k = 0; k < groups.verb_type_line_count; ++k) {
    int32_t i = groups.verb_type_lines[k];
    bool verb_follows = i + 1 < end && (k + 1 == groups.verb_type_line_count || groups.verb_type_lines[k + 1] != i + 1);
    if (verb_follows) continue;
    const char* text = table.lines[i];
    Quote q = quote(text);
    // Text that does not begin with a slash was more likely meant as a verb, so it gets another
    // kind and another remedy than a true type line.
    if (text[0] != '/') {
      add_finding(
          session, findings, table.line_numbers[i], FindingKind::verb_with_slash,
          {"\"", q.text, q.ellipsis, "\" holds a slash, so it is read as a type line, and it has no verb under it"});
      // add_fix is told no finding: it completes the one added just before it, so the two calls
      // must stay together.
      add_fix(session, findings, ": ", {"a verb holds no slash."});
    } else {
      add_finding(session, findings, table.line_numbers[i], FindingKind::type_line_without_verbs,
                  {"the type line \"", q.text, q.ellipsis, "\" has no verb under it, so its types apply to none"});
      add_fix(session, findings, ": ", {"put verbs under it, or remove it."});
    }
  }
}

// Whether the loader met `fault` in the qualities section or after it.
bool found_after_the_verbs(const Fault& fault) {
  // This marks where check_load splits the faults, to put the findings on type lines without verbs
  // between the verbs' faults and the qualities'. A new kind of fault that belongs to the
  // qualities needs a case here, or the default counts it among the earlier ones.
  switch (fault.kind) {
    case FaultKind::missing_marker:
      return section_of(fault.marker) == qualities_section;
    case FaultKind::no_gender:
    case FaultKind::no_types_in_line:
      // Nouns and qualities share these two kinds, and only the flag tells which of the sections
      // the line stands in.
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

// The counts of the vocabulary's parts, which head the report.
PartCounts count_parts(const PoetData& poet) {
  auto holding_forms = [](const PhraseEntry& entry) { return holds_forms(entry.text); };
  // The two zeros are the qualities and the entries with forms, which are summed below.
  // Exclamations never enter with_forms, and an entry counts once however many groups it holds.
  PartCounts counts{poet.type_count, poet.noun_count, poet.verb_count, poet.exclamation_count, 0, 0};
  counts.with_forms = std::count_if(poet.nouns, poet.nouns + poet.noun_count, holding_forms) +
                      std::count_if(poet.verbs, poet.verbs + poet.verb_count,
                                    [](const VerbEntry& verb) { return holds_forms(verb.template_text); });
  for (int32_t t = 0; t < poet.type_count; ++t) {
    const TypeEntry& type = poet.types[t];
    counts.qualities += type.quality_count;
    counts.with_forms += std::count_if(type.qualities, type.qualities + type.quality_count, holding_forms);
  }
  return counts;
}

// The note on form groups that follows the counts, after its "Forms: ".
char* forms_note(Session* session, int64_t with_forms) {
  char note[160];
  // snprintf returns the length of the full text even when it had to cut it, and that length is
  // then copied out of the buffer. The longest count leaves this wording well within 160 bytes; a
  // longer wording needs a larger buffer.
  int length = std::snprintf(note, sizeof note,
                             "%" PRId64
                             " %s form groups, which only -F chooses; without it their braces stand in the poems as "
                             "written",
                             with_forms, with_forms == 1 ? "entry holds" : "entries hold");
  return copy_text(session, &session->arena, note, static_cast<size_t>(length));
}

// The notes of the rhymes of a file that loads: how many ending sounds, and
// each entry that ends in a sound of its own.
void add_rhyme_notes(Session* session, Findings* findings, const Load& load) {
  const PoetData& poet = *load.poet;
  PoetSound* sound = hear_vocabulary(session, poet, poet.voice != nullptr ? poet.voice : "en", nullptr);
  // Without a sound the rhymes are passed over silently: no finding tells of it, and the rest of
  // the report stands.
  if (sound == nullptr) return;
  RhymeCensus census = take_rhyme_census(session, poet, *sound);
  Number endings = number(census.endings);
  Number shared = number(census.shared);
  add_note(session, findings, 0, FindingKind::rhyme_endings,
           {"The lines can end in ", std::string_view(endings.digits, static_cast<size_t>(endings.length)),
            census.endings == 1 ? " sound" : " sounds", ", ",
            std::string_view(shared.digits, static_cast<size_t>(shared.length)),
            " of them with two or more words: a rhyme scheme rhymes lines by them"});
  const LineTable& table = load.lines;
  for (int32_t k = 0; k < census.lone_count; ++k) {
    const LoneEnding& lone = census.lone[k];
    std::string_view word(lone.sound.last_word, static_cast<size_t>(lone.sound.last_word_length));
    int32_t line;
    const char* kind;
    const char* text;
    if (lone.kind == LoneEnding::verb) {
      // A verb carries its own line number because type lines stand among the verbs, so its index
      // does not tell its line.
      line = poet.verbs[lone.index].line_number;
      kind = "verb";
      text = poet.verbs[lone.index].template_text;
    } else if (lone.kind == LoneEnding::noun) {
      // A noun's line is worked out from its place: with the marker at table index 5, noun 2
      // stands at index 8, which line_numbers turns into the file's line. This counts on one noun
      // to each line after the marker; check_load asks for rhymes only of a load without faults.
      line = table.line_numbers[table.markers[nouns_start] + 1 + lone.index];
      kind = "noun";
      text = poet.nouns[lone.index].text;
    } else {
      // The same reckoning as for nouns, from the type line that heads the group: group_line is an
      // index into the table, not a line of the file.
      line = table.line_numbers[poet.types[lone.type].group_line + 1 + lone.index];
      kind = "quality";
      text = poet.types[lone.type].qualities[lone.index].text;
    }
    add_note(session, findings, line, FindingKind::lone_ending,
             {kind, " \"", std::string_view(text), "\" ends in \"", word, "\", which rhymes with no other ending"});
    add_fix(session, findings, ": ", {"a line that ends in it rhymes with none, so write another that ends alike"});
  }
}

// Every way into the check ends here. The order of the steps is the order in which findings are
// gathered, which matters where several fall on one line: the file as a whole, the faults up to
// the verbs, the type lines without verbs, the remaining faults, the slips, and last the notes on
// rhymes.
CheckResult check_load(Session* session, const Load& load, const char* file_name, bool rhymes = false) {
  CheckResult result;
  Findings gathered;
  Findings* findings = &gathered;
  add_file_findings(session, findings, load);
  // The findings of one line keep the order the loader met them in.
  const Fault* faults = load.faults.items;
  const Fault* faults_end = faults + load.faults.count;
  // The split falls at the first fault of the qualities, and all that follow it go to the second
  // loop whatever their kind. With no such fault it is the end of the list, and the second loop
  // does nothing.
  const Fault* after_verbs = std::find_if(faults, faults_end, found_after_the_verbs);
  for (const Fault* fault = faults; fault != after_verbs; ++fault)
    add_fault_finding(session, findings, *fault, load, file_name);
  add_type_lines_without_verbs(session, findings, load);
  for (const Fault* fault = after_verbs; fault != faults_end; ++fault)
    add_fault_finding(session, findings, *fault, load, file_name);
  // A file can have faults and still be complete, as long as none of them hides a section. The
  // slips and counts need only that, while the rhymes also need a load without any fault.
  result.complete = std::none_of(faults, faults_end, hides_a_section);
  if (result.complete) {
    add_slips(session, findings, load);
    result.counts = count_parts(*load.poet);
    if (result.counts.with_forms > 0) result.forms_note = forms_note(session, result.counts.with_forms);
    if (rhymes && load.faults.count == 0) add_rhyme_notes(session, findings, load);
  }
  // The records go to the session's arena, which outlives this call. The scratch holds working
  // arrays, such as those of add_no_verb_fits, and is given back only once the records are made
  // and the notes counted.
  result.records = records_of(session, &session->arena, findings);
  result.record_count = findings->count;
  result.note_count =
      static_cast<int32_t>(std::count_if(findings->items, findings->items + findings->count,
                                         [](const Finding& f) { return f.severity == Severity::note; }));
  // With 7 findings of which 2 are notes this gives 5, and write_report then takes records 0 to 4
  // as findings and 5 and 6 as notes. That holds only while records_of puts the notes last.
  result.finding_count = findings->count - result.note_count;
  arena_release(&session->scratch);
  return result;
}

// Only a count of 1 takes the singular, so none reads as "0 findings".
void write_count(Session* session, int32_t count, const char* one, const char* many) {
  Number n = number(count);
  write_bytes(session, n.digits, static_cast<size_t>(n.length));
  write_text(session, count == 1 ? one : many);
}

}  // namespace

CheckResult check_poet_file(Session* session, const char* path) {
  // The load is a temporary that lives until check_load returns, so the result must not point into
  // it.
  return check_load(session, load_poet_file(session, path), path);
}

CheckResult check_poet_file_rhymes(Session* session, const char* path) {
  return check_load(session, load_poet_file(session, path), path, true);
}

CheckResult check_poet_bytes(Session* session, const char* bytes, int64_t size) {
  // There is no path to name here, so these words take its place wherever a fault's text names the
  // file.
  return check_load(session, load_poet_bytes(session, bytes, size), "the poet file");
}

void write_report(Session* session, const CheckResult& result) {
  // The whole report is made room for first, so that it is written whole or
  // not at all: "Line ", the number, ": " and a line feed around each text.
  int64_t length = 256 + (result.forms_note != nullptr ? static_cast<int64_t>(std::strlen(result.forms_note)) : 0);
  // The 32 bytes cover "Line ", a number of up to 10 digits, ": " and the line feed, 18 in all.
  // The 256 cover the heading, "Forms: " and the two counts. Longer wording in any of these must
  // be matched here.
  for (int32_t i = 0; i < result.record_count; ++i)
    length += static_cast<int64_t>(std::strlen(result.records[i].text)) + 32;
  reserve_text(session, length);
  if (result.complete) {
    const PartCounts& counts = result.counts;
    char heading[160];
    int written = std::snprintf(heading, sizeof heading,
                                "Types: %" PRId32 "\nNouns: %" PRId32 "\nVerbs: %" PRId32 "\nExclamations: %" PRId32
                                "\nQualities: %" PRId64 "\n",
                                counts.types, counts.nouns, counts.verbs, counts.exclamations, counts.qualities);
    write_bytes(session, heading, static_cast<size_t>(written));
    if (result.forms_note != nullptr) {
      write_text(session, "Forms: ");
      write_text(session, result.forms_note);
      write_text(session, "\n");
    }
  }
  auto write_entries = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
      const Record& record = result.records[i];
      if (record.line > 0) {
        write_text(session, "Line ");
        Number line = number(record.line);
        write_bytes(session, line.digits, static_cast<size_t>(line.length));
        write_text(session, ": ");
      }
      write_text(session, record.text);
      write_text(session, "\n");
    }
  };
  // The findings proper end with their count, and the notes after them with theirs.
  write_entries(0, result.finding_count);
  // This count is written even when it is 0, while the part for notes is left out altogether when
  // there are none.
  write_count(session, result.finding_count, " finding\n", " findings\n");
  if (result.note_count == 0) return;
  write_entries(result.finding_count, result.record_count);
  write_count(session, result.note_count, " note\n", " notes\n");
}
