// Form groups: a "{", forms separated by "|", and a "}".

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

const char* form_of(const FormGroup& group, int32_t place, size_t* length) {
  if (place >= group.form_count) place = group.form_count - 1;
  const char* form = group.start + 1;
  for (; place > 0; --place) form = static_cast<const char*>(std::memchr(form, '|', group.end - form)) + 1;
  const char* form_end = form;
  while (*form_end != '|' && *form_end != '}') ++form_end;
  *length = static_cast<size_t>(form_end - form);
  return form;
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
    if (!group.closed) {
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

void prepare_phrase_forms(Session* session, PoetData* poet) {
  auto forms_of = [&](const PhraseEntry* entries, int32_t count) -> PhraseForms* {
    if (std::none_of(entries, entries + count, [](const PhraseEntry& entry) { return holds_forms(entry.text); }))
      return nullptr;
    auto forms = allocate_array<PhraseForms>(session, &session->arena, count, nullptr);
    for (int32_t i = 0; i < count; ++i)
      for (Role role : {role_subject, role_object})
        forms[i].texts[role] = holds_forms(entries[i].text)
                                   ? choose_forms(session, &session->arena, entries[i].text, role)
                                   : entries[i].text;
    return forms;
  };
  poet->noun_forms = forms_of(poet->nouns, poet->noun_count);
  for (int32_t t = 0; t < poet->type_count; ++t)
    poet->types[t].quality_forms = forms_of(poet->types[t].qualities, poet->types[t].quality_count);
}
