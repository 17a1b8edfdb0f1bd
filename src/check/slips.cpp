// The slips of a poet file whose sections can be read: what can never appear
// in a poem, and what looks like a mistake, each on its line.

#include "check/slips.h"

#include <utf8proc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>

#include "check/findings.h"
#include "poet/fitting.h"
#include "poet/forms.h"
#include "poet/loader.h"
#include "poet/poet.h"
#include "poet/types.h"
#include "support/random.h"
#include "support/session.h"

namespace {

// A vocabulary in which a line that draws new nouns takes more draws than
// this, on average, is reported: its poems come slowly.
constexpr double most_draws = 1000;

// The check of qualities by role looks at no more than this many entries of
// many types, over all its qualities, so that a vocabulary of many thousands
// of such entries and qualities is still checked in about a second; past it
// a quality counts as one that appears.
constexpr int64_t partner_budget = int64_t{50} << 20;

// Pairs of nouns are all tried up to this many; a larger vocabulary is
// sampled with as many pairs, which gives the share within a few percent.
constexpr int64_t counted_pairs = int64_t{4} << 20;

// What the checks below ask of the vocabulary as a whole, by type.
struct TypeFacts {
  bool* carried_by_nouns;
  bool* carried;        // by a noun or a quality
  bool* used_by_verbs;  // in a verb's subject or object
  bool* beside_used;    // carried by a noun or quality that carries a type used by verbs too
  bool typed;           // every entry has its types, so what fits what is known
};

bool* new_flags(Session* session, int32_t count) {
  auto flags = allocate_array<bool>(session, &session->scratch, count, nullptr);
  std::fill_n(flags, count, false);
  return flags;
}

bool carries_any(const PhraseEntry& entry, const bool* types) {
  return std::any_of(entry.type_indices, entry.type_indices + entry.type_count, [&](int32_t t) { return types[t]; });
}

TypeFacts facts_of(Session* session, const Load& load) {
  const PoetData& poet = *load.poet;
  int32_t type_count = poet.type_count;
  TypeFacts facts{carried_types(session, poet), new_flags(session, type_count), new_flags(session, type_count),
                  new_flags(session, type_count),
                  std::none_of(load.faults.items, load.faults.items + load.faults.count, loses_types)};
  std::copy_n(facts.carried_by_nouns, type_count, facts.carried);
  for (int32_t t = 0; t < type_count; ++t)
    for (int32_t q = 0; q < poet.types[t].quality_count; ++q)
      for (int32_t k = 0; k < poet.types[t].qualities[q].type_count; ++k)
        facts.carried[poet.types[t].qualities[q].type_indices[k]] = true;
  for (int32_t i = 0; i < poet.verb_count; ++i) {
    if (poet.verbs[i].subject_type < 0) continue;  // under a faulty type line
    facts.used_by_verbs[poet.verbs[i].subject_type] = true;
    facts.used_by_verbs[poet.verbs[i].object_type] = true;
  }
  auto mark_if_used = [&](const PhraseEntry& entry) {
    if (carries_any(entry, facts.used_by_verbs))
      for (int32_t k = 0; k < entry.type_count; ++k) facts.beside_used[entry.type_indices[k]] = true;
  };
  std::for_each(poet.nouns, poet.nouns + poet.noun_count, mark_if_used);
  for (int32_t t = 0; t < type_count; ++t)
    std::for_each(poet.types[t].qualities, poet.types[t].qualities + poet.types[t].quality_count, mark_if_used);
  return facts;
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
    add_finding(session, findings, line, FindingKind::not_a_placeholder,
                {kind, " \"", text, "\" holds \"", word, "\", which is no placeholder"});
    add_fix(session, findings, ": ",
            {"the placeholders are *sub, *obj, *psub, *pobj and *ref, in lower case, with no letter after them."});
  }
}

// What a text's form groups choose between: a verb's the person of its
// subject, a noun's its role and possessive, a quality's its role.
enum FormsOf { forms_of_verb, forms_of_noun, forms_of_quality };

// Whether the group holds nothing but a placeholder other than "*obj", as
// "{*sub}": only the object has a place of its own as a pronoun.
bool braces_a_placeholder(const FormGroup& group) {
  if (!group.closed) return false;
  std::string_view inside(group.start + 1, static_cast<size_t>(group.end - group.start - 2));
  return std::any_of(std::begin(placeholder_names), std::end(placeholder_names),
                     [inside](const char* name) { return inside == name && inside != "*obj"; });
}

// Reports the form groups of an entry's text that -F cannot read: a group
// that is not closed, a "}" that closes none, a group of one form, and one of
// more forms than its kind has (three for a verb, a form for each person;
// three for a noun, its roles and its possessive; two for a quality, its
// roles); and a "{*obj}" outside a verb, or braces around another
// placeholder.
void check_forms(Session* session, Findings* findings, int32_t line, const char* kind, const char* text,
                 FormsOf forms_of) {
  auto report_stray_closes = [&](const char* from, const char* to) {
    for (const char* close = from; (close = static_cast<const char*>(std::memchr(close, '}', to - close))); ++close) {
      add_finding(session, findings, line, FindingKind::stray_close,
                  {kind, " \"", text, "\" holds a \"}\" that closes no group"});
      add_fix(session, findings, ": ", {"remove it, or open its group with \"{\"."});
    }
  };
  bool verb = forms_of == forms_of_verb;
  int32_t most = forms_of == forms_of_quality ? 2 : 3;
  const char* end = text + std::strlen(text);
  const char* from = text;
  for (FormGroup group; (group = next_form_group(from, end)).start != nullptr; from = group.end) {
    report_stray_closes(from, group.start);
    Quote q = quote(std::string_view(group.start, static_cast<size_t>(group.end - group.start)));
    if (is_pronoun_place(group)) {
      if (!verb) {
        add_finding(
            session, findings, line, FindingKind::pronoun_place_outside_verb,
            {kind, " \"", text, "\" holds \"{*obj}\", which only a verb's template holds, to place a pronoun object"});
        add_fix(session, findings, ": ", {"remove it."});
      }
    } else if (verb && braces_a_placeholder(group)) {
      add_finding(session, findings, line, FindingKind::braced_placeholder,
                  {kind, " \"", text, "\" holds \"", q.text, q.ellipsis,
                   "\": only the object has a place of its own as a pronoun, {*obj}"});
      add_fix(session, findings, "; ", {"write the placeholder without braces."});
    } else if (!group.closed) {
      add_finding(session, findings, line, FindingKind::form_group_not_closed,
                  {kind, " \"", text, "\" holds a \"{\" that is not closed"});
      add_fix(session, findings, ": ", {"close its group with \"}\", as ", verb ? "{waits|wait}." : "{I|me}."});
    } else if (group.form_count == 1) {
      add_finding(session, findings, line, FindingKind::form_group_of_one,
                  {kind, " \"", text, "\" holds the group \"", q.text, q.ellipsis, "\" of one form"});
      add_fix(session, findings, ": ",
              {"give it ", verb ? "a form for each person, as {waits|wait}" : "a form for each role, as {I|me}",
               ", or write the word alone."});
    } else if (group.form_count > most) {
      add_finding(session, findings, line, FindingKind::form_group_too_large,
                  {kind, " \"", text, "\" holds the group \"", q.text, q.ellipsis, "\" of ", number(group.form_count),
                   " forms"});
      add_fix(session, findings, ": ",
              {verb ? "a verb's group has two forms, as {waits|wait}, or three, as {is|are|am}."
               : forms_of == forms_of_noun
                   ? "a noun's group has two, for the subject and the object, as {I|me}, or three, with its "
                     "possessive, as {I|me|my}."
               : group.form_count == 3
                   ? "a quality's group has two, for the subject and the object, as {I|me}; only a noun has a "
                     "possessive form."
                   : "a noun's or quality's group has two, for the subject and the object, as {I|me}."});
    }
  }
  report_stray_closes(from, end);
}

// Reports a verb's "{*obj}" that -F cannot place: one of several, or one
// without a bare "*obj" for a phrase object.
void check_object_places(Session* session, Findings* findings, int32_t line, const char* text) {
  int32_t places = 0;
  bool bare = false;
  for (const char* at = std::strstr(text, "*obj"); at != nullptr; at = std::strstr(at + 4, "*obj")) {
    bool place = at > text && at[-1] == '{' && at[4] == '}';
    places += place;
    bare = bare || !place;
  }
  if (places > 1) {
    add_finding(session, findings, line, FindingKind::pronoun_place_twice,
                {"verb \"", text, "\" holds \"{*obj}\" ", number(places), " times"});
    add_fix(session, findings, ": ", {"a template has one place for a pronoun object."});
  }
  if (places > 0 && !bare) {
    add_finding(session, findings, line, FindingKind::pronoun_place_alone,
                {"verb \"", text, "\" holds \"{*obj}\" but no bare \"*obj\": -F puts a phrase object there too"});
    add_fix(session, findings, ". ", {"Write *obj where a phrase goes, as *sub carried {*obj} off *obj."});
  }
}

// Reports blanks at the start of `text`, which stand in every poem.
void check_leading_blank(Session* session, Findings* findings, int32_t line, const char* kind, const char* text,
                         const char* quoted) {
  if (is_blank(text[0])) {
    add_finding(session, findings, line, FindingKind::leading_blank,
                {kind, " \"", quoted, "\" begins with a blank, which goes into the poem"});
    add_fix(session, findings, ": ", {"remove it."});
  }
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
    add_finding(session, findings, line, FindingKind::grows_without_end,
                {kind, " \"", text, "\" holds \"", placeholder, "\"", behind_possessive ? "" : " after its first byte",
                 ": in place of ", placeholder, " it grows without end, so no line with it as the ",
                 subject ? "subject" : "object", " is ever written."});
  }
}

// Reports a noun or quality so long that no line with it fits in a poem,
// with the shortest verb around it, its ",\n" and the terminator.
void check_entry_length(Session* session, Findings* findings, int32_t line, const char* kind, std::string_view text,
                        int64_t shortest_verb) {
  if (static_cast<int64_t>(text.size()) + shortest_verb + 3 <= poem_buffer_size) return;
  Quote q = quote(text);
  add_finding(session, findings, line, FindingKind::entry_too_long,
              {kind, " \"", q.text, q.ellipsis, "\" holds ", number(static_cast<int64_t>(text.size())),
               " bytes, more than a poem holds (64000) with a verb around it: a poem that draws it ends there, "
               "empty when it is drawn for the first line"});
  add_fix(session, findings, ". ", {"Shorten it."});
}

// Checks the noun or quality read from table line `line`; whether it fits a
// verb only when `used_by_verbs` is given.
void check_entry(Session* session, Findings* findings, const char* kind, const PhraseEntry& entry, const Load& load,
                 int32_t line, const bool* used_by_verbs, bool behind_possessive, int64_t shortest_verb) {
  int32_t number = load.lines.line_numbers[line];
  if (entry.type_count == 0) return;  // a line without types, a fault of the file
  std::string_view text = entry.text;
  if (used_by_verbs != nullptr && !carries_any(entry, used_by_verbs))
    add_finding(session, findings, number, FindingKind::fits_no_verb, {kind, " \"", text, "\" fits no verb"});
  if (load.groups.repeats_a_type[line])
    add_note(session, findings, number, FindingKind::type_named_twice, {kind, " \"", text, "\" names a type twice"});
  check_leading_blank(session, findings, number, kind, entry.text, entry.text);
  if (!text.empty() && is_blank(text.back())) {
    add_finding(session, findings, number, FindingKind::blank_before_marker,
                {kind, " \"", text, "\" has a blank before its \"(\", which goes into the poem"});
    add_fix(session, findings, ": ", {"write the marker right after the text, as the king(he)."});
  }
  check_placeholders(session, findings, number, kind, entry.text);
  check_forms(session, findings, number, kind, entry.text, behind_possessive ? forms_of_quality : forms_of_noun);
  check_self_growing(session, findings, number, kind, entry.text, behind_possessive);
  check_entry_length(session, findings, number, kind, text, shortest_verb);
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
      add_finding(session, findings, verb.line_number, FindingKind::verb_never_used,
                  {"verb \"", text, "\" can never be used: no noun or quality carries ", poet.types[type].name});
      break;
    }
  }
  if (verb.added_subject || verb.added_object)
    add_finding(session, findings, verb.line_number, FindingKind::placeholder_added,
                {"verb \"", text, "\" lacked ",
                 verb.added_subject && verb.added_object ? "\"*sub\" and \"*obj\""
                 : verb.added_subject                    ? "\"*sub\""
                                                         : "\"*obj\"",
                 ", which was added"});
  const char* written = verb.template_text + (verb.added_subject ? 5 : 0);
  check_leading_blank(session, findings, verb.line_number, "verb", written, verb.template_text);
  check_placeholders(session, findings, verb.line_number, "verb", verb.template_text);
  check_forms(session, findings, verb.line_number, "verb", verb.template_text, forms_of_verb);
  check_object_places(session, findings, verb.line_number, verb.template_text);
  int64_t least = literal_bytes(verb.template_text) + 3;  // with ",\n" and the terminator
  if (least > poem_buffer_size) {
    Quote q = quote(text);
    add_finding(session, findings, verb.line_number, FindingKind::verb_too_long,
                {"verb \"", q.text, q.ellipsis, "\" holds ", number(least - 3),
                 " bytes besides its placeholders, more than a poem holds (64000): no line of it is ever written"});
    add_fix(session, findings, ". ", {"Shorten it."});
  }
}

void check_exclamation(Session* session, Findings* findings, const char* text, int32_t line, int64_t shortest_verb) {
  check_leading_blank(session, findings, line, "exclamation", text, text);
  check_placeholders(session, findings, line, "exclamation", text);
  if (std::strpbrk(text, "{}") != nullptr)
    add_finding(session, findings, line, FindingKind::exclamation_brace,
                {"exclamation \"", text,
                 "\" holds a brace: an exclamation has no forms, so its braces stand in every poem as written."});
  // With a space, the verb and ",\n" after it, and the terminator.
  auto length = static_cast<int64_t>(std::strlen(text));
  if (length + 1 + shortest_verb + 3 > poem_buffer_size) {
    Quote q = quote(text);
    add_finding(session, findings, line, FindingKind::exclamation_too_long,
                {"exclamation \"", q.text, q.ellipsis, "\" holds ", number(length),
                 " bytes, more than a poem holds (64000) with a verb after it: a poem that draws it ends there"});
    add_fix(session, findings, ". ", {"Shorten it."});
  }
}

// Reports a line that is not UTF-8: the poems count its columns by its bytes
// and give it no capital.
void check_encoding(Session* session, Findings* findings, const LineTable& table, int32_t line) {
  auto text = reinterpret_cast<const utf8proc_uint8_t*>(table.lines[line]);
  auto length = static_cast<utf8proc_ssize_t>(std::strlen(table.lines[line]));
  for (utf8proc_ssize_t at = 0; at < length;) {
    if (text[at] < 0x80) {
      ++at;
      continue;
    }
    utf8proc_int32_t code;
    utf8proc_ssize_t bytes = utf8proc_iterate(text + at, length - at, &code);
    if (bytes > 0) {
      at += bytes;
      continue;
    }
    add_finding(session, findings, table.line_numbers[line], FindingKind::not_utf8,
                {"the line is not UTF-8 (its byte ", number(at + 1),
                 " begins no character): poems count its columns by bytes and give it no capital"});
    add_fix(session, findings, ". ", {"Save the file as UTF-8."});
    return;
  }
}

// Reports each quality group that a later group of its type replaces: its
// qualities are never drawn.
void check_replaced_groups(Session* session, Findings* findings, const Load& load) {
  const LineTable& table = load.lines;
  const PoetData& poet = *load.poet;
  const GroupLines& groups = load.groups;
  for (const QualityGroup* group = groups.quality_groups; group != groups.quality_groups + groups.quality_group_count;
       ++group) {
    if (group->quality_count == 0 || group->type < 0 || poet.types[group->type].group_line == group->line) continue;
    const TypeEntry& type = poet.types[group->type];
    add_finding(session, findings, table.line_numbers[group->line], FindingKind::group_replaced,
                {"the group of ", std::string_view(type.name), " gives way to the later one on line ",
                 number(table.line_numbers[type.group_line]), ", so "});
    extend_by_list(session, findings, group->quality_count, [&](int32_t q) {
      const char* quality = table.lines[group->line + 1 + q];
      extend_finding(session, findings, "\"");
      extend_finding(session, findings, std::string_view(quality, std::strcspn(quality, "(")));
      extend_finding(session, findings, "\"");
    });
    extend_finding(session, findings, group->quality_count == 1 ? " is never drawn" : " are never drawn");
    add_fix(session, findings, ": ", {"put the qualities of a type in one group."});
  }
}

// Checks each type that is named once, and each quality group and its qualities.
void check_type(Session* session, Findings* findings, int32_t t, const Load& load, const TypeFacts& facts,
                int64_t shortest_verb) {
  const TypeEntry& type = load.poet->types[t];
  const LineTable& table = load.lines;
  if (type.naming_lines == 1) {
    // Named by an entry only, beside a type a verb takes, it loses no poem.
    bool loses_nothing = facts.typed && facts.beside_used[t] && !facts.used_by_verbs[t];
    (loses_nothing ? add_note : add_finding)(session, findings, type.line_number, FindingKind::type_named_once,
                                             {"type ", std::string_view(type.name), " is named on this line only"});
  }
  if (type.quality_count == 0) return;
  if (facts.typed && !facts.carried_by_nouns[t])
    add_finding(session, findings, table.line_numbers[type.group_line], FindingKind::qualities_never_drawn,
                {"qualities of ", std::string_view(type.name), " can never be drawn: no noun carries it"});
  for (int32_t q = 0; q < type.quality_count; ++q) {
    check_entry(session, findings, "quality", type.qualities[q], load, type.group_line + 1 + q,
                facts.typed ? facts.used_by_verbs : nullptr, true, shortest_verb);
  }
}

// Lists over the types of a vocabulary, one list of type or entry indices
// for each type, in arrays of the session's scratch.
struct TypeLists {
  int64_t* start;  // list t is items[start[t]] to items[start[t + 1]]
  int32_t* items;
};

// The lists of `count` pairs (key, value) by key.
TypeLists lists_by_key(Session* session, int32_t type_count, int64_t count, const int32_t* keys,
                       const int32_t* values) {
  TypeLists lists{allocate_array<int64_t>(session, &session->scratch, int64_t{type_count} + 1, nullptr),
                  allocate_array<int32_t>(session, &session->scratch, count, nullptr)};
  std::fill_n(lists.start, type_count + 1, 0);
  for (int64_t i = 0; i < count; ++i) ++lists.start[keys[i] + 1];
  std::partial_sum(lists.start, lists.start + type_count + 1, lists.start);
  auto next = allocate_array<int64_t>(session, &session->scratch, type_count, nullptr);
  std::copy_n(lists.start, type_count, next);
  for (int64_t i = 0; i < count; ++i) lists.items[next[keys[i]]++] = values[i];
  return lists;
}

// A set of types, marked with the number of the set it belongs to, so that a
// new set needs no clearing.
struct TypeSet {
  int64_t* marks;
  int64_t current = 0;
  void clear() { ++current; }
  void add(int32_t type) { marks[type] = current; }
  bool has(int32_t type) const { return marks[type] == current; }
};

TypeSet new_type_set(Session* session, int32_t type_count) {
  TypeSet set{allocate_array<int64_t>(session, &session->scratch, type_count, nullptr)};
  std::fill_n(set.marks, type_count, -1);
  return set;
}

// Adds to `set` every type that the lists of `types` hold.
void add_listed(const TypeLists& lists, const int32_t* types, int32_t count, TypeSet* set) {
  for (int32_t k = 0; k < count; ++k)
    for (int64_t i = lists.start[types[k]]; i < lists.start[types[k] + 1]; ++i) set->add(lists.items[i]);
}

// What the check of qualities by role knows of the vocabulary: the pairs of
// types the verbs have, both ways, the nouns of each type, and the entries of
// more than one type, which may be a partner by two of them.
struct RoleFacts {
  TypeLists objects;   // of each subject type
  TypeLists subjects;  // of each object type
  TypeLists nouns;     // that carry each type
  const PhraseEntry** many_typed;
  int64_t many_typed_count;
};

RoleFacts role_facts(Session* session, const PoetData& poet) {
  const VerbIndex& index = poet.verb_index;
  int64_t slots = index.slot_mask + 1;
  auto subjects = allocate_array<int32_t>(session, &session->scratch, poet.verb_count, nullptr);
  auto objects = allocate_array<int32_t>(session, &session->scratch, poet.verb_count, nullptr);
  int64_t pairs = 0;
  for (int64_t slot = 0; slot < slots; ++slot) {
    if (index.slots[slot].key < 0) continue;
    subjects[pairs] = static_cast<int32_t>(index.slots[slot].key / poet.type_count);
    objects[pairs++] = static_cast<int32_t>(index.slots[slot].key % poet.type_count);
  }
  int64_t carried = 0;
  for (int32_t i = 0; i < poet.noun_count; ++i) carried += poet.nouns[i].type_count;
  auto types = allocate_array<int32_t>(session, &session->scratch, carried, nullptr);
  auto nouns = allocate_array<int32_t>(session, &session->scratch, carried, nullptr);
  int64_t at = 0;
  for (int32_t i = 0; i < poet.noun_count; ++i)
    for (int32_t k = 0; k < poet.nouns[i].type_count; ++k) {
      types[at] = poet.nouns[i].type_indices[k];
      nouns[at++] = i;
    }
  int64_t entries = poet.noun_count;
  for (int32_t t = 0; t < poet.type_count; ++t) entries += poet.types[t].quality_count;
  auto many_typed = allocate_array<const PhraseEntry*>(session, &session->scratch, entries, nullptr);
  int64_t many = 0;
  auto add_if_many = [&](const PhraseEntry& entry) {
    if (entry.type_count > 1) many_typed[many++] = &entry;
  };
  std::for_each(poet.nouns, poet.nouns + poet.noun_count, add_if_many);
  for (int32_t t = 0; t < poet.type_count; ++t)
    std::for_each(poet.types[t].qualities, poet.types[t].qualities + poet.types[t].quality_count, add_if_many);
  return RoleFacts{lists_by_key(session, poet.type_count, pairs, subjects, objects),
                   lists_by_key(session, poet.type_count, pairs, objects, subjects),
                   lists_by_key(session, poet.type_count, carried, types, nouns), many_typed, many};
}

// A partner that each of two phrases fits in the same role: a phrase of the
// vocabulary that carries a type of `first`, and one of `second`, the types
// their verbs take in the other role. Looks at no more than `*budget` entries
// of many types, and answers yes when it runs out.
bool shared_partner(const TypeSet& first, const TypeSet& second, const bool* carried, int32_t type_count,
                    const RoleFacts& facts, int64_t* budget) {
  for (int32_t t = 0; t < type_count; ++t)
    if (first.has(t) && second.has(t) && carried[t]) return true;
  for (int64_t i = 0; i < facts.many_typed_count; ++i) {
    if (--*budget < 0) return true;
    const PhraseEntry& entry = *facts.many_typed[i];
    const int32_t* types = entry.type_indices;
    if (std::any_of(types, types + entry.type_count, [&](int32_t t) { return first.has(t); }) &&
        std::any_of(types, types + entry.type_count, [&](int32_t t) { return second.has(t); }))
      return true;
  }
  return false;
}

// Reports each quality that can never appear because, put in place of its
// noun in the role that noun stands in, it fits no verb with the partner of
// that line: the quality is drawn for a phrase between two lines, and the
// next line must fit it, or both phrases are drawn again.
void check_qualities_by_role(Session* session, Findings* findings, const Load& load, const TypeFacts& facts) {
  const PoetData& poet = *load.poet;
  int32_t type_count = poet.type_count;
  if (std::none_of(poet.types, poet.types + type_count, [](const TypeEntry& type) { return type.quality_count > 0; }))
    return;
  RoleFacts roles = role_facts(session, poet);
  TypeSet nouns_types = new_type_set(session, type_count);
  TypeSet noun_objects = new_type_set(session, type_count);   // what the nouns take as objects
  TypeSet noun_subjects = new_type_set(session, type_count);  // and as subjects
  TypeSet quality_partners = new_type_set(session, type_count);
  int64_t budget = partner_budget;
  for (int32_t t = 0; t < type_count; ++t) {
    const TypeEntry& type = poet.types[t];
    if (type.quality_count == 0 || !facts.carried_by_nouns[t]) continue;
    nouns_types.clear();
    for (int64_t i = roles.nouns.start[t]; i < roles.nouns.start[t + 1]; ++i) {
      const PhraseEntry& noun = poet.nouns[roles.nouns.items[i]];
      std::for_each(noun.type_indices, noun.type_indices + noun.type_count, [&](int32_t k) { nouns_types.add(k); });
    }
    noun_objects.clear();
    noun_subjects.clear();
    for (int32_t k = 0; k < type_count; ++k)
      if (nouns_types.has(k)) {
        add_listed(roles.objects, &k, 1, &noun_objects);
        add_listed(roles.subjects, &k, 1, &noun_subjects);
      }
    bool as_subject = false, as_object = false;
    for (int32_t k = 0; k < type_count; ++k) {
      as_subject |= noun_objects.has(k) && facts.carried[k];
      as_object |= noun_subjects.has(k) && facts.carried[k];
    }
    if (!as_subject && !as_object) continue;  // the nouns fit no verb, as their own findings say
    for (int32_t q = 0; q < type.quality_count; ++q) {
      const PhraseEntry& quality = type.qualities[q];
      if (!carries_any(quality, facts.used_by_verbs)) continue;  // it fits no verb at all
      bool appears = false;
      for (bool subject : {true, false}) {
        if (appears || !(subject ? as_subject : as_object)) continue;
        quality_partners.clear();
        add_listed(subject ? roles.objects : roles.subjects, quality.type_indices, quality.type_count,
                   &quality_partners);
        appears = shared_partner(subject ? noun_objects : noun_subjects, quality_partners, facts.carried, type_count,
                                 roles, &budget);
      }
      if (appears) continue;
      add_finding(session, findings, load.lines.line_numbers[type.group_line + 1 + q],
                  FindingKind::quality_never_appears,
                  {"quality \"", std::string_view(quality.text), "\" can never appear: in place of a noun of ",
                   std::string_view(type.name),
                   as_subject && as_object ? ", as subject or as object,"
                   : as_subject            ? ", which stands only as a subject,"
                                           : ", which stands only as an object,",
                   " it fits no verb"});
    }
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
  if (fitting == 0) {
    // None of the pairs drawn fits; when all are tried, some pair fits, or
    // the file does not load.
    if (!all) {
      add_finding(session, findings, 0, FindingKind::few_fitting_pairs,
                  {"Fewer than 1 in ", number(tried),
                   " of the pairs of nouns fit a verb, for none of as many drawn does: a line whose phrases fit no "
                   "verb draws more than ",
                   number(tried), " pairs of new nouns before one fits"});
      add_fix(session, findings, ". ", {"Give more nouns the types that the verbs ask for."});
    }
    return;
  }
  if (static_cast<double>(tried) / static_cast<double>(fitting) <= most_draws) return;
  auto draws = static_cast<int64_t>(static_cast<double>(tried) / static_cast<double>(fitting) + 0.5);
  char share[32];
  std::snprintf(share, sizeof share, "%.4f%%", 100.0 * static_cast<double>(fitting) / static_cast<double>(tried));
  add_finding(
      session, findings, 0, FindingKind::few_fitting_pairs,
      {all ? "Only " : "About ", share, " of the pairs of nouns fit a verb (1 in ", number(draws),
       "): a line whose phrases fit no verb draws about ", number(draws), " pairs of new nouns before one fits"});
  add_fix(session, findings, ". ", {"Give more nouns the types that the verbs ask for."});
}

}  // namespace

void add_slips(Session* session, Findings* findings, const Load& load) {
  const PoetData& poet = *load.poet;
  const LineTable& table = load.lines;
  TypeFacts facts = facts_of(session, load);
  for (int32_t i = 0; i < poet.verb_count; ++i) check_verb(session, findings, poet.verbs[i], poet, facts);
  int64_t shortest_verb = INT64_MAX;
  for (int32_t i = 0; i < poet.verb_count; ++i)
    shortest_verb = std::min(shortest_verb, literal_bytes(poet.verbs[i].template_text));
  int32_t first_exclamation = table.markers[exclamations_start] + 1;
  for (int32_t i = 0; i < poet.exclamation_count; ++i)
    check_exclamation(session, findings, poet.exclamations[i], table.line_numbers[first_exclamation + i],
                      shortest_verb);
  int32_t first_noun = table.markers[nouns_start] + 1;
  for (int32_t i = 0; i < poet.noun_count; ++i)
    check_entry(session, findings, "noun", poet.nouns[i], load, first_noun + i,
                facts.typed ? facts.used_by_verbs : nullptr, false, shortest_verb);
  for (int32_t t = 0; t < poet.type_count; ++t) check_type(session, findings, t, load, facts, shortest_verb);
  check_replaced_groups(session, findings, load);
  if (table.markers[qualities_end] < table.markers[qualities_start]) {
    add_finding(session, findings, table.line_numbers[table.markers[qualities_end]], FindingKind::end_above_start,
                {"&ENDQUALITIES stands above &QUALITIES (line ",
                 number(table.line_numbers[table.markers[qualities_start]]), "): no quality is ever read"});
    add_fix(session, findings, ". ", {"Move it below the qualities."});
  }
  if (facts.typed) {
    check_share_of_fitting_pairs(session, findings, poet);
    check_qualities_by_role(session, findings, load, facts);
  }
  for (int32_t i = 0; i < table.line_count; ++i) check_encoding(session, findings, table, i);
}
