// Forms: the groups "{A|B}" and "{A|B|C}" of a verb template, one form for
// each person of its subject; "{S|O}" of a noun or quality, one for each
// role, and "{S|O|P}" of a noun, with its possessive; and "{*obj}" of a
// verb, the place of a pronoun object. The fluent composer takes the forms a
// line needs.
#pragma once

#include <cstddef>
#include <cstdint>

struct Arena;
struct PoetData;
struct Session;

// One group of a text: from its "{" to its "}", or to the end of the text for
// a group that is not closed.
struct FormGroup {
  const char* start;  // its "{"
  const char* end;    // one past its "}", or the end of the text
  int32_t form_count;
  bool closed;
};

/// Returns the first group at `from` or after it, in text that ends at
/// `text_end`; its start is null when there is none. A "{" inside a group
/// ends that group, which is then not closed.
FormGroup next_form_group(const char* from, const char* text_end);

/// Returns whether `text` holds a form group, closed or not.
bool holds_forms(const char* text);

/// Returns whether `text` holds a closed group of three forms, which gives a
/// noun its possessive.
bool holds_possessive(const char* text);

// The persons of a subject, by which a verb's form is chosen: the first form
// for he, she and it, the second for they and we, the third for i (or the
// second when the group has only two).
enum Person : int32_t { person_third_singular, person_plural, person_first_singular, person_count };

// The forms of a noun's or quality's group, by role: the roles of a phrase in
// a line, and a noun's possessive ("the cattle's").
enum Role : int32_t { role_subject, role_object, role_possessive };

/// Returns form number `place` (from 0) of a closed group, or the group's
/// last when it has fewer.
const char* form_of(const FormGroup& group, int32_t place, size_t* length);

// The place of a pronoun object in a verb's template.
inline constexpr char pronoun_place[] = "{*obj}";

/// Returns whether the group is "{*obj}", the place of a pronoun object.
bool is_pronoun_place(const FormGroup& group);

/// Returns a copy of `text` in `arena` with every closed group replaced by
/// its form for the subject's `person` (a verb's groups) or for the phrase's
/// `role` (a noun's or quality's): the form of that number, from 0. A group
/// that is not closed, and "{*obj}", stay as they are. Ends the call if the
/// copy cannot be had.
char* choose_forms(Session* session, Arena* arena, const char* text, Person person);
char* choose_forms(Session* session, Arena* arena, const char* text, Role role);

/// Returns a copy of the template `text` in `arena` with its object placed
/// for a pronoun object or for a phrase: for a pronoun, each "{*obj}" becomes
/// "*obj" and each other "*obj" goes, with one space beside it (the one
/// before, or else the one after); for a phrase, each "{*obj}" goes so. A
/// template whose only "*obj" is a "{*obj}" keeps it there, as "*obj", for
/// both; one without "{*obj}" stays as it is. Ends the call if the copy
/// cannot be had.
char* place_object(Session* session, Arena* arena, const char* text, bool pronoun);

/// Fills the forms of every noun and quality of the vocabulary, for each
/// role, where any of them holds a form group (poet->noun_forms and each
/// type's quality_forms; null where none does): the possessive of a noun
/// with a group of three forms, null for any other; and
/// poet->longest_possessive. Ends the call if memory cannot be had.
void prepare_phrase_forms(Session* session, PoetData* poet);

/// Returns whether some verb, noun or quality of the loaded vocabulary holds
/// a form group, which only a fluent poem chooses from.
bool vocabulary_holds_forms(const PoetData& poet);
