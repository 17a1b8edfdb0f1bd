// Form groups: how a text is read into groups, and the text each choice of
// form gives.

#include "poet/forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/session_test.h"

namespace {

// The groups of `text` as written, "!" after one that is not closed, and
// their counts of forms: "{a|b}2 {c3!".
std::string groups_of(const char* text) {
  std::string groups;
  const char* end = text + std::strlen(text);
  for (FormGroup group; (group = next_form_group(text, end)).start != nullptr; text = group.end) {
    if (!groups.empty()) groups += ' ';
    groups += std::string(group.start, group.end) + std::to_string(group.form_count) + (group.closed ? "" : "!");
  }
  return groups;
}

TEST(FormGroupTest, GroupsAreReadFromTheirBraceToTheirClose) {
  struct Case {
    const char* text;
    const char* groups;
  } cases[] = {
      {"*sub waits for *obj", ""},
      {"*sub {waits|wait} for *obj", "{waits|wait}2"},
      {"*sub {is|are|am} kind to {him|them|me}", "{is|are|am}3 {him|them|me}3"},
      {"{I|me}", "{I|me}2"},
      {"{alone}", "{alone}1"},
      {"{|s}", "{|s}2"},
      {"{a|b|c|d}", "{a|b|c|d}4"},
      {"*sub {waits|wait for *obj", "{waits|wait for *obj2!"},
      {"{a{b|c}", "{a1! {b|c}2"},
      {"a } b", ""},  // a "}" that closes nothing begins no group
  };
  for (const Case& c : cases) EXPECT_EQ(groups_of(c.text), c.groups) << c.text;
}

using ChooseFormsTest = SessionTest;

TEST_F(ChooseFormsTest, EachChoiceTakesItsFormOrTheGroupsLast) {
  struct PersonCase {
    const char* text;
    Person person;
    const char* chosen;
  } person_cases[] = {
      {"*sub {waits|wait} for *obj", person_third_singular, "*sub waits for *obj"},
      {"*sub {waits|wait} for *obj", person_plural, "*sub wait for *obj"},
      {"*sub {waits|wait} for *obj", person_first_singular, "*sub wait for *obj"},  // no third form: the second
      {"*sub {is|are|am} {kind|kind|good}", person_first_singular, "*sub am good"},
      {"*sub {was|were|was} cold", person_plural, "*sub were cold"},
      {"*sub {puts|put} {*obj} out *obj", person_plural, "*sub put {*obj} out *obj"},  // the pronoun place stays
  };
  for (const PersonCase& c : person_cases)
    EXPECT_STREQ(choose_forms(&session, &session.arena, c.text, c.person), c.chosen) << c.text << " " << c.person;
  struct RoleCase {
    const char* text;
    Role role;
    const char* chosen;
  } role_cases[] = {
      {"{I|me}", role_subject, "I"},
      {"{I|me}", role_object, "me"},
      {"{alone}", role_object, "alone"},
      {"{|s}", role_subject, ""},
      {"a {b|c", role_object, "a {b|c"},  // a group that is not closed stays
      {"a } b", role_object, "a } b"},
      {"the cattle{||'s}", role_possessive, "the cattle's"},
      {"the cattle{||'s}", role_object, "the cattle"},
      {"{I|me|my} and {one|one}", role_possessive, "my and one"},  // a group of two gives its object form
  };
  for (const RoleCase& c : role_cases)
    EXPECT_STREQ(choose_forms(&session, &session.arena, c.text, c.role), c.chosen) << c.text << " " << c.role;
}

using PlaceObjectTest = SessionTest;

TEST_F(PlaceObjectTest, APronounObjectStandsAtItsPlaceAndAPhraseAtTheBarePlaceholder) {
  struct Case {
    const char* text;
    const char* for_pronoun;
    const char* for_phrase;
  } cases[] = {
      {"*sub carried {*obj} off *obj", "*sub carried *obj off", "*sub carried off *obj"},
      {"*sub put {*obj} out *obj by the door", "*sub put *obj out by the door", "*sub put out *obj by the door"},
      {"*sub {*obj} voit *obj", "*sub *obj voit", "*sub voit *obj"},
      {"{*obj} *sub saw *obj", "*obj *sub saw", "*sub saw *obj"},  // no space before: the one after goes
      {"*sub gave *obj*pobj {*obj}", "*sub gave*pobj *obj", "*sub gave *obj*pobj"},
      {"*sub put {*obj} out", "*sub put *obj out", "*sub put *obj out"},  // its only place serves both
      {"*sub saw *obj", "*sub saw *obj", "*sub saw *obj"},
      {"*sub saw *pobj {*objs}", "*sub saw *pobj {*objs}", "*sub saw *pobj {*objs}"},  // "{*objs}" is no place
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(place_object(&session, &session.arena, c.text, true), c.for_pronoun) << c.text;
    EXPECT_STREQ(place_object(&session, &session.arena, c.text, false), c.for_phrase) << c.text;
  }
}

TEST(PossessiveTest, OnlyAGroupOfThreeFormsGivesAPossessive) {
  EXPECT_TRUE(holds_possessive("the cattle{||'s}"));
  EXPECT_TRUE(holds_possessive("{I|me} and {x|y|z}"));
  EXPECT_FALSE(holds_possessive("{I|me}"));
  EXPECT_FALSE(holds_possessive("{a|b|c"));  // not closed
  EXPECT_FALSE(holds_possessive("{a|b|c|d}"));
  EXPECT_FALSE(holds_possessive("the cattle"));
}

}  // namespace
