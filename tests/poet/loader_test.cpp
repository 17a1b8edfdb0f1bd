/*
 * Feeds small poet texts to the loader and checks the PoetData it builds, or the message of a load
 * that finds no section marker. The tests put their text together with poet_text and pass it to
 * load or failure. Types are the hub of the result: nouns and verbs refer to them by index and
 * qualities hang from them, so the helpers turn indices back into names to compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "poet/poet.h"
#include "support/poet_text.h"
#include "support/session_test.h"
#include "support/test_platform.h"

namespace {

using Strings = std::vector<std::string>;

class LoaderTest : public SessionTest {
 protected:
  const PoetData* Load(const std::string& text) { return load(text); }

  static Strings TypeNames(const PoetData* poet) {
    Strings names;
    for (int32_t t = 0; t < poet->type_count; ++t) names.push_back(poet->types[t].name);
    return names;
  }

  static Strings Exclamations(const PoetData* poet) {
    return Strings(poet->exclamations, poet->exclamations + poet->exclamation_count);
  }

  // Names of the entry's types, in index order.
  static Strings EntryTypes(const PoetData* poet, const PhraseEntry& entry) {
    Strings names;
    for (int32_t k = 0; k < entry.type_count; ++k) names.push_back(poet->types[entry.type_indices[k]].name);
    return names;
  }
};

// The /x/ line stands ahead of the sections, so the types first appear as /x/, /y/, /z/ and
// indices 0, 1, 2 go to /z/, /y/, /x/.
TEST_F(LoaderTest, TypesComeInReverseOrderOfFirstAppearance) {
  const PoetData* poet = Load("/x/\n" + poet_text("cat(it)/y/z/x/\n", "/x/x/\n*sub sees *obj\n"));
  EXPECT_EQ(TypeNames(poet), (Strings{"/z/", "/y/", "/x/"}));
}

// The slash that closes one token opens the next, so the noun line holds three types, the middle
// one a blank between slashes. The single slash in a/b makes none.
TEST_F(LoaderTest, NeighbouringTokensShareASlash) {
  const PoetData* poet = Load(poet_text("cat(it)/a/ /b/\n", "/a/a/\n*sub sees *obj\n", "", "a/b\noh\n"));
  EXPECT_EQ(TypeNames(poet), (Strings{"/b/", "/ /", "/a/"}));
  EXPECT_EQ(EntryTypes(poet, poet->nouns[0]), (Strings{"/b/", "/ /", "/a/"}));
}

// A semicolon starts a comment only in the first column. Trailing spaces and tabs go, but a form
// feed counts as text. The end marker must be known despite its trailing blanks, or it would be
// listed as an exclamation.
TEST_F(LoaderTest, CleaningDropsCommentsBlanksAndCarriageReturns) {
  const PoetData* poet = Load(poet_text("cat(it)/a/\n", "/a/a/\n*sub sees *obj\n", "",
                                        "one\r\n; a comment\n \t \n\n  ;not a comment\r\ntrailing \t\n\f\n"
                                        "&ENDEXCLAMATIONS \t\n"));
  EXPECT_EQ(Exclamations(poet), (Strings{"one", "  ;not a comment", "trailing", "\f"}));
}

// The voice line names how the vocabulary is heard; the first one counts,
// and a file without one leaves the voice to the library.
TEST_F(LoaderTest, TheVoiceLineNamesTheVoice) {
  // Blanks around the name are trimmed, and &VOICEde is no voice line because no blank parts
  // marker and name.
  struct Case {
    const char* before;
    const char* voice;
  } cases[] = {{"&VOICE de\n", "de"},
               {"&VOICE \t gmw/en-US \t\n&VOICE fr\n", "gmw/en-US"},
               {"; &VOICE fr\n", nullptr},
               {"&VOICEde\n", nullptr},
               {"", nullptr}};
  for (const Case& c : cases) {
    const PoetData* poet = Load(c.before + poet_text("cat(it)/a/\n"));
    if (c.voice == nullptr) {
      EXPECT_EQ(poet->voice, nullptr) << c.before;
    } else {
      EXPECT_STREQ(poet->voice, c.voice) << c.before;
    }
  }
}

TEST_F(LoaderTest, NulEndsTheText) {
  std::string text = poet_text("cat(it)/a/\n");
  text.insert(text.find("&QUALITIES"), std::string(1, '\0'));
  EXPECT_EQ(failure(text), "Couldnt find &QUALITIES\nCouldnt load poet\n");
}

TEST_F(LoaderTest, CarriageReturnsAloneJoinTheLines) {
  std::string text = poet_text("cat(it)/a/\n");
  std::string returns_only = text;
  // Carriage returns are dropped without ending a line, so the text becomes one long line that
  // equals no marker.
  for (char& c : returns_only)
    if (c == '\n') c = '\r';
  EXPECT_EQ(failure(returns_only), "Couldnt find &EXCLAMATIONS\nCouldnt load poet\n");
}

TEST_F(LoaderTest, NounLineGivesTextGenderAndTypes) {
  const PoetData* poet =
      Load(poet_text("a black cat (it) /a/b/\n"
                     "(she)queen/a/\n"
                     "a cat (black) (it) /b/\n"
                     "both (it) (he) /a/\n"
                     "sheep/a/(they)\n"
                     "repeat (we) /a/b/a/\n"
                     "me (i)/b/\n"
                     "many (it) /a/b/a/b/a/b/a/b/a/b/a/b/a/b/a/b/a/b/c/\n"));
  // The text stops at the first bracket and keeps the blank before it, while types count wherever
  // they stand in the line, as sheep shows. A bracket that names no gender, such as (black), is
  // passed over, and a repeated type is listed once.
  struct Expected {
    const char* text;
    Gender gender;
    Strings types;
  } expected[] = {
      {"a black cat ", gender_it, {"/b/", "/a/"}},
      {"", gender_she, {"/a/"}},
      {"a cat ", gender_it, {"/b/"}},
      {"both ", gender_he, {"/a/"}},
      {"sheep/a/", gender_they, {"/a/"}},
      {"repeat ", gender_we, {"/b/", "/a/"}},
      {"me ", gender_i, {"/b/"}},
      {"many ", gender_it, {"/c/", "/b/", "/a/"}},  // /c/ stands after the 16th slash
  };
  ASSERT_EQ(poet->noun_count, 8);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(poet->nouns[i].text, std::string(expected[i].text)) << i;
    EXPECT_EQ(poet->nouns[i].gender, expected[i].gender) << i;
    EXPECT_EQ(EntryTypes(poet, poet->nouns[i]), expected[i].types) << i;
  }
}

TEST_F(LoaderTest, VerbTypeLinesAndTemplateCompletion) {
  // A template lacking *sub or *obj gets it at the front or the end, and *psub does not count as
  // *sub. The /c/b/ line has no template under it, so it yields no verb. For /a/b/c/ the object is
  // /b/, whose index 2 beats 1 for /c/.
  const PoetData* poet = Load(poet_text("cat(it)/a/b/c/\n",
                                        "/a/b/\n*sub sees *obj\n*psub cat\n"
                                        "/c/b/\n/a/a/\nwaits\n"
                                        "/a/b/c/\n*obj fears *sub\n/nothing here/\n"));
  // Types by index: "/nothing here/", "/c/", "/b/", "/a/"; the object is the
  // highest index after the first character, the last type line never read.
  struct Expected {
    const char* template_text;
    const char* subject;
    const char* object;
  } expected[] = {
      {"*sub sees *obj", "/a/", "/b/"},
      {"*sub *psub cat *obj", "/a/", "/b/"},
      {"*sub waits *obj", "/a/", "/a/"},
      {"*obj fears *sub", "/a/", "/b/"},
  };
  ASSERT_EQ(poet->verb_count, 4);
  for (int32_t i = 0; i < 4; ++i) {
    const VerbEntry& verb = poet->verbs[i];
    EXPECT_EQ(verb.template_text, std::string(expected[i].template_text)) << i;
    EXPECT_EQ(poet->types[verb.subject_type].name, std::string(expected[i].subject)) << i;
    EXPECT_EQ(poet->types[verb.object_type].name, std::string(expected[i].object)) << i;
  }
}

TEST_F(LoaderTest, LaterQualityGroupReplacesAnEarlierOne) {
  const PoetData* poet = Load(poet_text("cat(it)/a/b/\n", "/a/a/\n*sub sees *obj\n",
                                        "/a/\nfur(it)/a/\n/b/\nclaw(it)/b/\ntail(it)/b/\n/a/\nwhiskers(they)/b/\n"));
  EXPECT_EQ(TypeNames(poet), (Strings{"/b/", "/a/"}));
  // Index 1 is /a/: its second group drops fur and leaves whiskers. The /b/ on the whiskers line
  // does not move it to that group.
  ASSERT_EQ(poet->types[1].quality_count, 1);
  EXPECT_EQ(poet->types[1].qualities[0].text, std::string("whiskers"));
  EXPECT_EQ(poet->types[1].qualities[0].gender, gender_they);
  ASSERT_EQ(poet->types[0].quality_count, 2);
  EXPECT_EQ(poet->types[0].qualities[1].text, std::string("tail"));
}

TEST_F(LoaderTest, QualityEndMarkerAboveStartGivesNoGroups) {
  std::string text = poet_text("cat(it)/a/\n");
  // The 25 bytes are the two marker lines, 11 and 14 with their line feeds. The load must still
  // succeed with the markers turned round.
  text.replace(text.find("&QUALITIES\n&ENDQUALITIES\n"), 25, "&ENDQUALITIES\n/b/\n&QUALITIES\n");
  const PoetData* poet = Load(text);
  for (int32_t t = 0; t < poet->type_count; ++t) {
    EXPECT_EQ(poet->types[t].quality_count, 0);
    EXPECT_EQ(poet->types[t].qualities, nullptr);
  }
}

}  // namespace
