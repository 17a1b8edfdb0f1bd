// Prepared templates. A line is the exclamation and template with their
// placeholders replaced one kind after another, each replacement searched
// again from its second byte; the pieces let the composer write the same line
// by copying, in one pass, wherever that is provably the same.

#include "poet/templates.h"

#include <algorithm>
#include <cstring>

#include "poet/forms.h"
#include "poet/poet.h"
#include "support/messages.h"
#include "support/session.h"

namespace {

// The placeholder that begins at `star`, a "*" before `end`, or -1.
int32_t placeholder_at(const char* star, const char* end) {
  for (int32_t k = 0; k < 5; ++k) {
    auto length = static_cast<size_t>(placeholder_length(k));
    if (static_cast<size_t>(end - star) >= length && std::memcmp(star, placeholder_names[k], length) == 0) return k;
  }
  return -1;
}

// The prepared templates, while they are written.
struct Pieces {
  TemplatePiece* items;
  int64_t count;
  int64_t capacity;
};

// Adds the pieces of `text` and returns true, setting bit k of `*kinds` for
// each kind k of placeholder it holds; or returns false, leaving
// pieces->count as it was, when the verb cannot be written in one pass
// whatever the phrases: a "*" that begins no placeholder; a placeholder
// directly after one of its own kind (after an empty replacement the search
// goes on one byte past where the second then stands, and misses it); or a
// literal run too long for a piece.
bool split_template(Session* session, const char* text, Pieces* pieces, unsigned* kinds) {
  size_t length = std::strlen(text);
  // A placeholder takes four bytes at least: room for the most pieces.
  auto most = static_cast<int64_t>(length / 4) + 1;
  if (pieces->count + most > pieces->capacity) {
    int64_t capacity = std::max(2 * pieces->capacity, pieces->count + most);
    pieces->items = grow_array(session, &session->scratch, pieces->items, pieces->count, capacity);
    pieces->capacity = capacity;
  }
  TemplatePiece* out = pieces->items + pieces->count;
  const char* literal = text;
  const char* end = text + length;
  int32_t previous = -1;
  *kinds = 0;
  for (const char* star = text; (star = static_cast<const char*>(std::memchr(star, '*', end - star))) != nullptr;) {
    int32_t placeholder = placeholder_at(star, end);
    if (placeholder < 0 || (star == literal && placeholder == previous) || star - literal >= piece_literal_limit)
      return false;
    *out++ = TemplatePiece{static_cast<uint32_t>(star - literal), static_cast<uint32_t>(placeholder)};
    *kinds |= 1u << placeholder;
    star += placeholder_length(placeholder);
    literal = star;
    previous = placeholder;
  }
  if (end - literal >= piece_literal_limit) return false;
  *out++ = TemplatePiece{static_cast<uint32_t>(end - literal), template_end};
  pieces->count = out - pieces->items;
  return true;
}

// Copies the template into the session's arena: a template lacking "*sub"
// gets "*sub " in front, one lacking "*obj" gets " *obj" after.
void keep_template(Session* session, VerbEntry* verb, bool lacks_subject, bool lacks_object) {
  const char* line = verb->template_text;
  size_t length = std::strlen(line);
  if (!lacks_subject && !lacks_object) {
    verb->template_text = copy_text(session, &session->arena, line, length);
    return;
  }
  int64_t size = static_cast<int64_t>(length) + 5 * lacks_subject + 5 * lacks_object + 1;
  auto done = static_cast<char*>(allocate(session, &session->arena, size, messages::low_memory));
  char* out = done;
  if (lacks_subject) out = std::copy_n("*sub ", 5, out);
  out = std::copy_n(line, length, out);
  if (lacks_object) out = std::copy_n(" *obj", 5, out);
  *out = '\0';
  verb->template_text = done;
  verb->added_subject = lacks_subject;
  verb->added_object = lacks_object;
}

bool holds(const char* text, const char* placeholder) { return std::strstr(text, placeholder) != nullptr; }

// A verb's forms when its template holds no form group: the template itself
// for every person.
VerbForms same_forms(const VerbEntry& verb) {
  VerbForms forms{};
  for (int32_t pronoun : {0, 1})
    for (int32_t person = 0; person < person_count; ++person) {
      forms.templates[pronoun][person] = verb.template_text;
      forms.first_pieces[pronoun][person] = verb.first_piece;
    }
  return forms;
}

// The forms of the verbs, made when verb `count` is the first to hold a form
// group: those before it have none.
VerbForms* forms_so_far(Session* session, const PoetData* poet, int32_t count) {
  auto forms = allocate_array<VerbForms>(session, &session->arena, poet->verb_count, nullptr);
  for (int32_t i = 0; i < count; ++i) forms[i] = same_forms(poet->verbs[i]);
  return forms;
}

// Whether the lines of a template, a verb's or a form's, whose pieces begin
// at `first_piece` are written in one pass: when it split (see
// split_template) and no phrase holds a "*", so that no phrase or pronoun
// can hold or form a placeholder. Then each replacement finds exactly the
// template's own placeholders of its kind, in order, and writes text no later
// one matches: copying pieces and fillers in one pass gives the same bytes.
bool writes_in_one_pass(const PoetData& poet, int32_t first_piece) {
  return first_piece >= 0 && !poet.phrases_hold_star;
}

}  // namespace

void complete_templates(Session* session, PoetData* poet) {
  // Most templates have two or three placeholders, and so three or four
  // pieces: the array starts with room for four a verb and grows if needed.
  Pieces pieces{nullptr, 0, 4 * int64_t{poet->verb_count}};
  pieces.items = allocate_array<TemplatePiece>(session, &session->scratch, pieces.capacity, nullptr);
  for (int32_t i = 0; i < poet->verb_count; ++i) {
    VerbEntry& verb = poet->verbs[i];
    int64_t first = pieces.count;
    unsigned kinds;
    bool split = split_template(session, verb.template_text, &pieces, &kinds);
    // The pieces of a template that splits tell which placeholders it holds.
    bool has_subject = split ? (kinds >> placeholder_sub) & 1 : holds(verb.template_text, "*sub");
    bool has_object = split ? (kinds >> placeholder_obj) & 1 : holds(verb.template_text, "*obj");
    keep_template(session, &verb, !has_subject, !has_object);
    // A completed template is split again, with the placeholders it was given.
    if (split && (!has_subject || !has_object)) {
      pieces.count = first;
      split = split_template(session, verb.template_text, &pieces, &kinds);
    }
    verb.first_piece = split ? static_cast<int32_t>(first) : -1;
    if (holds_forms(verb.template_text)) {
      if (poet->verb_forms == nullptr) poet->verb_forms = forms_so_far(session, poet, i);
      VerbForms& forms = poet->verb_forms[i];
      bool places_object = std::strstr(verb.template_text, pronoun_place) != nullptr;
      for (int32_t person = 0; person < person_count; ++person) {
        char* chosen = choose_forms(session, &session->arena, verb.template_text, static_cast<Person>(person));
        for (int32_t pronoun : {0, 1}) {
          if (pronoun == 1 && !places_object) {
            forms.templates[1][person] = forms.templates[0][person];
            forms.first_pieces[1][person] = forms.first_pieces[0][person];
            continue;
          }
          char* text = places_object ? place_object(session, &session->arena, chosen, pronoun == 1) : chosen;
          int64_t start = pieces.count;
          forms.templates[pronoun][person] = text;
          forms.first_pieces[pronoun][person] =
              split_template(session, text, &pieces, &kinds) ? static_cast<int32_t>(start) : -1;
        }
      }
    } else if (poet->verb_forms != nullptr) {
      poet->verb_forms[i] = same_forms(verb);
    }
  }
  poet->template_pieces = grow_array(session, &session->arena, pieces.items, pieces.count, pieces.count);
}

void choose_line_writers(PoetData* poet) {
  for (int32_t i = 0; i < poet->verb_count; ++i) {
    poet->verbs[i].one_pass = writes_in_one_pass(*poet, poet->verbs[i].first_piece);
    for (int32_t placing = 0; poet->verb_forms != nullptr && placing < object_placings; ++placing)
      for (int32_t person = 0; person < person_count; ++person)
        poet->verb_forms[i].one_pass[placing][person] =
            writes_in_one_pass(*poet, poet->verb_forms[i].first_pieces[placing][person]);
  }
}
