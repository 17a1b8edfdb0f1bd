// The slips of a poet file whose sections can be read: what can never appear
// in a poem, and what looks like a mistake, each on its line.

#include "check/slips.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "check/findings.h"
#include "poet/fitting.h"
#include "poet/loader.h"
#include "poet/poet.h"
#include "poet/types.h"
#include "support/random.h"
#include "support/session.h"

namespace {

// The longest phrase the composer's buffers hold without growing.
constexpr int64_t longest_plain_phrase = 255;

// A vocabulary in which a line that draws new nouns takes more draws than
// this, on average, is reported: its poems come slowly.
constexpr double most_draws = 1000;

// Pairs of nouns are all tried up to this many; a larger vocabulary is
// sampled with as many pairs, which gives the share within a few percent.
constexpr int64_t counted_pairs = int64_t{4} << 20;

// What the checks below ask of the vocabulary as a whole, by type.
struct TypeFacts {
  bool* carried_by_nouns;
  bool* carried;                // by a noun or a quality
  bool* used_by_verbs;          // in a verb's subject or object
  int64_t* longest_possessive;  // of the nouns that carry the type
  bool typed;                   // every entry has its types, so what fits what is known
};

bool* new_flags(Session* session, int32_t count) {
  auto flags = allocate_array<bool>(session, &session->scratch, count, nullptr);
  std::fill_n(flags, count, false);
  return flags;
}

TypeFacts facts_of(Session* session, const Load& load) {
  const PoetData& poet = *load.poet;
  int32_t type_count = poet.type_count;
  TypeFacts facts{carried_types(session, poet), new_flags(session, type_count), new_flags(session, type_count),
                  allocate_array<int64_t>(session, &session->scratch, type_count, nullptr),
                  std::none_of(load.faults.items, load.faults.items + load.faults.count, loses_types)};
  std::copy_n(facts.carried_by_nouns, type_count, facts.carried);
  std::fill_n(facts.longest_possessive, type_count, 0);
  for (int32_t t = 0; t < type_count; ++t)
    for (int32_t q = 0; q < poet.types[t].quality_count; ++q)
      for (int32_t k = 0; k < poet.types[t].qualities[q].type_count; ++k)
        facts.carried[poet.types[t].qualities[q].type_indices[k]] = true;
  for (int32_t i = 0; i < poet.verb_count; ++i) {
    if (poet.verbs[i].subject_type < 0) continue;  // under a faulty type line
    facts.used_by_verbs[poet.verbs[i].subject_type] = true;
    facts.used_by_verbs[poet.verbs[i].object_type] = true;
  }
  for (int32_t i = 0; i < poet.noun_count; ++i) {
    const PhraseEntry& noun = poet.nouns[i];
    auto possessive = static_cast<int64_t>(pronoun_length(pronoun_possessive, noun.gender));
    for (int32_t k = 0; k < noun.type_count; ++k)
      facts.longest_possessive[noun.type_indices[k]] =
          std::max(facts.longest_possessive[noun.type_indices[k]], possessive);
  }
  return facts;
}

bool carries_any(const PhraseEntry& entry, const bool* types) {
  return std::any_of(entry.type_indices, entry.type_indices + entry.type_count, [&](int32_t t) { return types[t]; });
}

// Reports each "*" of `text` followed by letters that are not exactly a
// placeholder's: "*subj", "*ob", "*Sub".
void check_placeholders(Session* session, Findings* findings, int32_t line, const char* kind, const char* text) {
  for (const char* star = std::strchr(text, '*'); star != nullptr; star = std::strchr(star + 1, '*')) {
    const char* end = star + 1;
    while (std::isalpha(static_cast<unsigned char>(*end))) ++end;
    if (end == star + 1) continue;
    std::string_view word(star, static_cast<size_t>(end - star));
    if (std::any_of(std::begin(placeholder_names), std::end(placeholder_names),
                    [word](const char* name) { return word == name; }))
      continue;
    add_finding(session, findings, line,
                {kind, " \"", text, "\" holds \"", word,
                 "\", which is no placeholder: the placeholders are *sub, *obj, *psub, *pobj and *ref, in lower "
                 "case, with no letter after them."});
  }
}

// Reports blanks at the start of `text`, which stand in every poem.
void check_leading_blank(Session* session, Findings* findings, int32_t line, const char* kind, const char* text,
                         const char* quoted) {
  if (is_blank(text[0]))
    add_finding(session, findings, line,
                {kind, " \"", quoted, "\" begins with a blank, which goes into the poem: remove it."});
}

// Reports a noun or quality text that holds the placeholder of its own role
// past its first byte: in that role it grows without end, and no line is
// written. A quality stands behind a possessive form and a space.
void check_self_growing(Session* session, Findings* findings, int32_t line, const char* kind, const char* text,
                        bool behind_possessive) {
  for (const char* placeholder : {"*sub", "*obj"}) {
    const char* found = std::strstr(text, placeholder);
    if (found == nullptr || (found == text && !behind_possessive)) continue;
    bool subject = placeholder[1] == 's';
    add_finding(session, findings, line,
                {kind, " \"", text, "\" holds \"", placeholder, "\"", behind_possessive ? "" : " after its first byte",
                 ": in place of ", placeholder, " it grows without end, so no line with it as the ",
                 subject ? "subject" : "object", " is ever written."});
  }
}

// Checks the noun or quality read from table line `line`; whether it fits a
// verb only when `used_by_verbs` is given.
void check_entry(Session* session, Findings* findings, const char* kind, const PhraseEntry& entry,
                 const LineTable& table, int32_t line, const bool* used_by_verbs, int64_t phrase_length,
                 bool behind_possessive) {
  int32_t number = table.line_numbers[line];
  if (entry.type_count == 0) return;  // a line without types, a fault of the file
  std::string_view text = entry.text;
  if (used_by_verbs != nullptr && !carries_any(entry, used_by_verbs))
    add_finding(session, findings, number, {kind, " \"", text, "\" fits no verb"});
  const char* written = table.lines[line];
  int64_t declared = std::count(written, written + std::strlen(written), '/') - 1;
  if (declared > entry.type_count) add_finding(session, findings, number, {kind, " \"", text, "\" names a type twice"});
  if (phrase_length > longest_plain_phrase)
    add_finding(session, findings, number,
                {kind, " \"", text, "\" makes a phrase of ", ::number(phrase_length), " bytes, more than 255"});
  check_leading_blank(session, findings, number, kind, entry.text, entry.text);
  if (!text.empty() && is_blank(text.back()))
    add_finding(session, findings, number,
                {kind, " \"", text,
                 "\" has a blank before its \"(\", which goes into the poem: write the marker right after the text, "
                 "as the king(he)."});
  check_placeholders(session, findings, number, kind, entry.text);
  check_self_growing(session, findings, number, kind, entry.text, behind_possessive);
}

// The bytes of a template besides its placeholders: the least a line of it holds.
int64_t literal_bytes(const char* text) {
  auto length = static_cast<int64_t>(std::strlen(text));
  for (int32_t k = 0; k < 5; ++k)
    for (const char* at = std::strstr(text, placeholder_names[k]); at != nullptr;
         at = std::strstr(at + placeholder_length(k), placeholder_names[k]))
      length -= placeholder_length(k);
  return length;
}

void check_verb(Session* session, Findings* findings, const VerbEntry& verb, const PoetData& poet,
                const TypeFacts& facts) {
  std::string_view text = verb.template_text;
  if (facts.typed) {
    for (int32_t type : {verb.subject_type, verb.object_type}) {
      if (facts.carried[type]) continue;
      add_finding(session, findings, verb.line_number,
                  {"verb \"", text, "\" can never be used: no noun or quality carries ", poet.types[type].name});
      break;
    }
  }
  if (verb.added_subject || verb.added_object)
    add_finding(session, findings, verb.line_number,
                {"verb \"", text, "\" lacked ",
                 verb.added_subject && verb.added_object ? "\"*sub\" and \"*obj\""
                 : verb.added_subject                    ? "\"*sub\""
                                                         : "\"*obj\"",
                 ", which was added"});
  const char* written = verb.template_text + (verb.added_subject ? 5 : 0);
  check_leading_blank(session, findings, verb.line_number, "verb", written, verb.template_text);
  check_placeholders(session, findings, verb.line_number, "verb", verb.template_text);
  int64_t least = literal_bytes(verb.template_text) + 3;  // with ",\n" and the terminator
  if (least > poem_buffer_size) {
    Quote q = quote(text);
    add_finding(session, findings, verb.line_number,
                {"verb \"", q.text, q.ellipsis, "\" holds ", number(least - 3),
                 " bytes besides its placeholders, more than a poem holds (64000): no line of it is ever written. "
                 "Shorten it."});
  }
}

// Checks each type that is named once, and each quality group and its qualities.
void check_type(Session* session, Findings* findings, int32_t t, const Load& load, const TypeFacts& facts) {
  const TypeEntry& type = load.poet->types[t];
  const LineTable& table = load.lines;
  if (type.naming_lines == 1)
    add_finding(session, findings, type.line_number,
                {"type ", std::string_view(type.name), " is named on this line only"});
  if (type.quality_count == 0) return;
  if (facts.typed && !facts.carried_by_nouns[t])
    add_finding(session, findings, table.line_numbers[type.group_line],
                {"qualities of ", std::string_view(type.name), " can never be drawn: no noun carries it"});
  for (int32_t q = 0; q < type.quality_count; ++q) {
    int64_t phrase = facts.longest_possessive[t] + 1 + static_cast<int64_t>(std::strlen(type.qualities[q].text));
    check_entry(session, findings, "quality", type.qualities[q], table, type.group_line + 1 + q,
                facts.typed ? facts.used_by_verbs : nullptr, facts.carried_by_nouns[t] ? phrase : 0, true);
  }
}

// Reports a vocabulary in which so few pairs of nouns fit a verb that a line
// draws more than most_draws pairs of new nouns, on average, before one fits.
void check_share_of_fitting_pairs(Session* session, Findings* findings, const PoetData& poet) {
  int64_t nouns = poet.noun_count;
  int64_t tried = 0, fitting = 0;
  bool all = nouns * nouns <= counted_pairs;
  if (all) {
    for (int32_t s = 0; s < nouns; ++s)
      for (int32_t o = 0; o < nouns; ++o) fitting += nouns_fit(poet, s, o);
    tried = nouns * nouns;
  } else {
    // The same draws as the composer's: a subject, then an object.
    Random random;
    for (; tried < counted_pairs; ++tried) {
      int32_t s = random_below(&random, poet.noun_count);
      int32_t o = random_below(&random, poet.noun_count);
      fitting += nouns_fit(poet, s, o);
    }
  }
  if (fitting == 0 || static_cast<double>(tried) / static_cast<double>(fitting) <= most_draws) return;
  auto draws = static_cast<int64_t>(static_cast<double>(tried) / static_cast<double>(fitting) + 0.5);
  char share[32];
  std::snprintf(share, sizeof share, "%.4f%%", 100.0 * static_cast<double>(fitting) / static_cast<double>(tried));
  add_finding(session, findings, 0,
              {all ? "Only " : "About ", share, " of the pairs of nouns fit a verb (1 in ", number(draws),
               "): a line whose phrases fit no verb draws about ", number(draws),
               " pairs of new nouns before one fits. Give more nouns the types that the verbs ask for."});
}

}  // namespace

void add_slips(Session* session, Findings* findings, const Load& load) {
  const PoetData& poet = *load.poet;
  const LineTable& table = load.lines;
  TypeFacts facts = facts_of(session, load);
  for (int32_t i = 0; i < poet.verb_count; ++i) check_verb(session, findings, poet.verbs[i], poet, facts);
  int32_t first_exclamation = table.markers[exclamations_start] + 1;
  for (int32_t i = 0; i < poet.exclamation_count; ++i) {
    int32_t line = table.line_numbers[first_exclamation + i];
    check_leading_blank(session, findings, line, "exclamation", poet.exclamations[i], poet.exclamations[i]);
    check_placeholders(session, findings, line, "exclamation", poet.exclamations[i]);
  }
  int32_t first_noun = table.markers[nouns_start] + 1;
  for (int32_t i = 0; i < poet.noun_count; ++i)
    check_entry(session, findings, "noun", poet.nouns[i], table, first_noun + i,
                facts.typed ? facts.used_by_verbs : nullptr, static_cast<int64_t>(std::strlen(poet.nouns[i].text)),
                false);
  for (int32_t t = 0; t < poet.type_count; ++t) check_type(session, findings, t, load, facts);
  if (table.markers[qualities_end] < table.markers[qualities_start])
    add_finding(
        session, findings, table.line_numbers[table.markers[qualities_end]],
        {"&ENDQUALITIES stands above &QUALITIES (line ", number(table.line_numbers[table.markers[qualities_start]]),
         "): no quality is ever read. Move it below the qualities."});
  if (facts.typed) check_share_of_fitting_pairs(session, findings, poet);
}
