// Form groups: a "{", forms separated by "|", and a "}"; and "{*obj}", which
// looks like a group of one form but marks the place of a pronoun object.

#include "poet/forms.h"

#include <algorithm>
#include <cstring>

#include "poet/poet.h"
#include "support/session.h"

FormGroup next_form_group(const char* from, const char* text_end) {
  const char* start = static_cast<const char*>(std::memchr(from, '{', static_cast<size_t>(text_end - from)));
  if (start == nullptr) return FormGroup{nullptr, nullptr, 0, false};
  FormGroup group{start, text_end, 1, false};
  for (const char* at = start + 1; at < text_end; ++at) {
    if (*at == '|') {
      ++group.form_count;
    } else if (*at == '}') {
      group.end = at + 1;
      group.closed = true;
      break;
    } else if (*at == '{') {
      group.end = at;
      break;
    }
  }
  return group;
}

bool holds_forms(const char* text) { return std::strchr(text, '{') != nullptr; }

bool holds_possessive(const char* text) {
  const char* end = text + std::strlen(text);
  for (FormGroup group; (group = next_form_group(text, end)).start != nullptr; text = group.end)
    if (group.closed && group.form_count == 3) return true;
  return false;
}

const char* form_of(const FormGroup& group, int32_t place, size_t* length) {
  if (place >= group.form_count) place = group.form_count - 1;
  const char* form = group.start + 1;
  for (; place > 0; --place) form = static_cast<const char*>(std::memchr(form, '|', group.end - form)) + 1;
  const char* form_end = form;
  while (*form_end != '|' && *form_end != '}') ++form_end;
  *length = static_cast<size_t>(form_end - form);
  return form;
}

bool is_pronoun_place(const FormGroup& group) {
  return group.closed && group.end - group.start == sizeof pronoun_place - 1 &&
         std::memcmp(group.start, pronoun_place, sizeof pronoun_place - 1) == 0;
}

namespace {

char* choose_forms_at(Session* session, Arena* arena, const char* text, int32_t place) {
  // The copy is never longer than the text: a group gives way to one of its forms.
  size_t length = std::strlen(text);
  const char* end = text + length;
  char* copy = static_cast<char*>(allocate(session, arena, static_cast<int64_t>(length) + 1, nullptr));
  char* out = copy;
  const char* from = text;
  for (FormGroup group; (group = next_form_group(from, end)).start != nullptr; from = group.end) {
    out = std::copy(from, group.start, out);
    if (!group.closed || is_pronoun_place(group)) {
      out = std::copy(group.start, group.end, out);
      continue;
    }
    size_t form_length;
    const char* form = form_of(group, place, &form_length);
    out = std::copy(form, form + form_length, out);
  }
  std::copy(from, end + 1, out);
  return copy;
}

}  // namespace

// A verb's forms stand in the order of Person, a phrase's in that of Role.
char* choose_forms(Session* session, Arena* arena, const char* text, Person person) {
  return choose_forms_at(session, arena, text, person);
}

char* choose_forms(Session* session, Arena* arena, const char* text, Role role) {
  return choose_forms_at(session, arena, text, role);
}

namespace {

// Whether the "*obj" at `at` in `text` is the one of a "{*obj}".
bool in_pronoun_place(const char* text, const char* at) { return at > text && at[-1] == '{' && at[4] == '}'; }

}  // namespace

char* place_object(Session* session, Arena* arena, const char* text, bool pronoun) {
  bool bare = false;
  bool placed = false;
  for (const char* at = std::strstr(text, "*obj"); at != nullptr; at = std::strstr(at + 4, "*obj")) {
    bool place = in_pronoun_place(text, at);
    bare = bare || !place;
    placed = placed || place;
  }
  // The copy is never longer than the text: each "{*obj}" and "*obj" gives
  // way to itself without braces, or to nothing.
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(allocate(session, arena, static_cast<int64_t>(length) + 1, nullptr));
  char* out = copy;
  const char* from = text;
  for (const char* at = std::strstr(text, "*obj"); at != nullptr; at = std::strstr(from, "*obj")) {
    bool place = in_pronoun_place(text, at);
    const char* start = place ? at - 1 : at;
    const char* end = place ? at + 5 : at + 4;
    out = std::copy(from, start, out);
    from = end;
    if (!bare || !placed || place == pronoun) {
      out = std::copy_n("*obj", 4, out);
    } else if (out > copy && out[-1] == ' ') {
      --out;  // gone with the space before it
    } else if (*from == ' ') {
      ++from;  // or else with the one after it
    }
  }
  std::copy(from, text + length + 1, out);
  return copy;
}

void prepare_phrase_forms(Session* session, PoetData* poet) {
  // Only a noun owns what a quality's phrase names: a quality has no possessive.
  auto forms_of = [&](const PhraseEntry* entries, int32_t count, bool owners) -> PhraseForms* {
    if (std::none_of(entries, entries + count, [](const PhraseEntry& entry) { return holds_forms(entry.text); }))
      return nullptr;
    auto forms = allocate_array<PhraseForms>(session, &session->arena, count, nullptr);
    for (int32_t i = 0; i < count; ++i) {
      const char* text = entries[i].text;
      bool grouped = holds_forms(text);
      for (Role role : {role_subject, role_object})
        forms[i].texts[role] = grouped ? choose_forms(session, &session->arena, text, role) : text;
      forms[i].texts[role_possessive] =
          owners && holds_possessive(text) ? choose_forms(session, &session->arena, text, role_possessive) : nullptr;
      if (forms[i].texts[role_possessive] != nullptr)
        poet->longest_possessive =
            std::max(poet->longest_possessive, static_cast<int64_t>(std::strlen(forms[i].texts[role_possessive])));
    }
    return forms;
  };
  poet->longest_possessive = 0;
  poet->noun_forms = forms_of(poet->nouns, poet->noun_count, true);
  for (int32_t t = 0; t < poet->type_count; ++t)
    poet->types[t].quality_forms = forms_of(poet->types[t].qualities, poet->types[t].quality_count, false);
}

bool vocabulary_holds_forms(const PoetData& poet) {
  return poet.verb_forms != nullptr || poet.noun_forms != nullptr ||
         std::any_of(poet.types, poet.types + poet.type_count,
                     [](const TypeEntry& type) { return type.quality_forms != nullptr; });
}
