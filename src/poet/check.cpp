// The vocabulary check: what of a loaded poet file can never appear in a poem,
// and what looks like a slip, each with its line in the file as written.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "poet/poet.h"
#include "support/support.h"

namespace {

// The longest phrase the composer's buffers hold without growing.
constexpr size_t longest_plain_phrase = 255;

using Findings = std::vector<std::pair<int32_t, std::string>>;

std::string quoted(const char* text) { return std::string("\"") + text + "\""; }

// Marks every type that some entry of `entries` carries.
void mark_carried(const NounEntry* entries, int32_t count, std::vector<bool>* carried) {
  for (int32_t i = 0; i < count; ++i)
    for (int32_t k = 0; k < entries[i].type_count; ++k) (*carried)[entries[i].type_indices[k]] = true;
}

bool carries_any(const NounEntry& entry, const std::vector<bool>& types) {
  for (int32_t k = 0; k < entry.type_count; ++k)
    if (types[entry.type_indices[k]]) return true;
  return false;
}

void check_entry(const char* kind, const NounEntry& entry, const std::vector<bool>& used_by_verbs, size_t phrase_length,
                 Findings* findings) {
  if (!carries_any(entry, used_by_verbs))
    findings->emplace_back(entry.line_number, std::string(kind) + " " + quoted(entry.text) + " fits no verb");
  if (entry.declared_type_count > entry.type_count)
    findings->emplace_back(entry.line_number, std::string(kind) + " " + quoted(entry.text) + " names a type twice");
  if (phrase_length > longest_plain_phrase)
    findings->emplace_back(entry.line_number, std::string(kind) + " " + quoted(entry.text) + " makes a phrase of " +
                                                  std::to_string(phrase_length) + " bytes, more than 255");
}

void write_number_line(const char* label, int64_t count) {
  write_text(label);
  write_text(std::to_string(count).c_str());
  write_text("\n");
}

}  // namespace

void print_vocabulary_check(const PoetData* poet) {
  size_t type_count = static_cast<size_t>(poet->type_count);
  std::vector<bool> carried_by_nouns(type_count), carried(type_count), used_by_verbs(type_count);
  std::vector<size_t> longest_possessive(type_count);  // of the nouns that carry each type
  mark_carried(poet->nouns, poet->noun_count, &carried_by_nouns);
  carried = carried_by_nouns;
  int64_t quality_count = 0;
  for (int32_t t = 0; t < poet->type_count; ++t) {
    mark_carried(poet->types[t].qualities, poet->types[t].quality_count, &carried);
    quality_count += poet->types[t].quality_count;
  }
  for (int32_t i = 0; i < poet->verb_count; ++i) {
    used_by_verbs[poet->verbs[i].subject_type] = true;
    used_by_verbs[poet->verbs[i].object_type] = true;
  }
  for (int32_t i = 0; i < poet->noun_count; ++i) {
    const NounEntry& noun = poet->nouns[i];
    size_t possessive = std::strlen(pronoun(pronoun_possessive, noun.gender));
    for (int32_t k = 0; k < noun.type_count; ++k)
      longest_possessive[noun.type_indices[k]] = std::max(longest_possessive[noun.type_indices[k]], possessive);
  }

  Findings findings;
  for (int32_t i = 0; i < poet->verb_count; ++i) {
    const VerbEntry& verb = poet->verbs[i];
    for (int32_t type : {verb.subject_type, verb.object_type}) {
      if (carried[type]) continue;
      findings.emplace_back(verb.line_number, "verb " + quoted(verb.template_text) +
                                                  " can never be used: no noun or quality carries " +
                                                  poet->types[type].name);
      break;
    }
    if (verb.added_subject || verb.added_object)
      findings.emplace_back(verb.line_number, "verb " + quoted(verb.template_text) + " lacked " +
                                                  (verb.added_subject && verb.added_object ? "\"*sub\" and \"*obj\""
                                                   : verb.added_subject                    ? "\"*sub\""
                                                                                           : "\"*obj\"") +
                                                  ", which was added");
  }
  for (int32_t i = 0; i < poet->noun_count; ++i)
    check_entry("noun", poet->nouns[i], used_by_verbs, std::strlen(poet->nouns[i].text), &findings);
  for (int32_t t = 0; t < poet->type_count; ++t) {
    const TypeEntry& type = poet->types[t];
    if (type.naming_lines == 1)
      findings.emplace_back(type.line_number, std::string("type ") + type.name + " is named on this line only");
    if (type.quality_count == 0) continue;
    if (!carried_by_nouns[t])
      findings.emplace_back(type.group_line_number,
                            std::string("qualities of ") + type.name + " can never be drawn: no noun carries it");
    for (int32_t q = 0; q < type.quality_count; ++q) {
      size_t phrase = longest_possessive[t] + 1 + std::strlen(type.qualities[q].text);
      check_entry("quality", type.qualities[q], used_by_verbs, carried_by_nouns[t] ? phrase : 0, &findings);
    }
  }
  std::stable_sort(findings.begin(), findings.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  write_number_line("Types: ", poet->type_count);
  write_number_line("Nouns: ", poet->noun_count);
  write_number_line("Verbs: ", poet->verb_count);
  write_number_line("Exclamations: ", poet->exclamation_count);
  write_number_line("Qualities: ", quality_count);
  for (const auto& [line, text] : findings) {
    write_text(("Line " + std::to_string(line) + ": ").c_str());
    write_text(text.c_str());
    write_text("\n");
  }
  write_text((std::to_string(findings.size()) + " findings\n").c_str());
}
