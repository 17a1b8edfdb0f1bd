#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compose/compose.h"
#include "support/poet_text.h"
#include "support/random.h"
#include "support/session_test.h"
#include "support/test_platform.h"

namespace {

class ComposerTest : public SessionTest {
 protected:
  // Loads the vocabulary and its phrase buffers as main does.
  void Load(const std::string& text) {
    poet_ = load(text);
    phrases_ = new_phrase_buffers(&session, poet_);
    poem_.assign(poem_buffer_size, '\0');
  }

  std::string Compose(uint32_t seed, int32_t lines = 6, int32_t width = 60, bool fluent = false) {
    Random random;
    random_seed(&random, seed);
    if (fluent && said_ == nullptr) said_ = new_lines_said(&session);
    compose_poem(poem_.data(), poet_, phrases_, &random, lines, width, fluent, said_);
    return poem_.c_str();
  }

  // A fluent poem, as -F composes it.
  std::string ComposeFluently(uint32_t seed, int32_t lines = 6, int32_t width = 0) {
    return Compose(seed, lines, width, true);
  }

  static std::vector<std::string> Lines(const std::string& poem) {
    std::vector<std::string> lines;
    for (size_t start = 0, feed; (feed = poem.find('\n', start)) != std::string::npos; start = feed + 1)
      lines.push_back(poem.substr(start, feed - start));
    return lines;
  }

  const PoetData* poet_ = nullptr;
  PhraseBuffers phrases_{};
  LineSaid* said_ = nullptr;
  std::string poem_;
};

TEST_F(ComposerTest, OneLineEndsWithAFullStop) {
  // With one noun, one verb and one exclamation, seed 1 draws no exclamation.
  // A phrase that begins with its own placeholder is not searched again.
  struct Case {
    const char* noun;
    const char* line;
  } cases[] = {{"cat(it)/a/\n", "Cat sees cat.\n"}, {"*sub(it)/a/\n", "*sub sees *sub.\n"}};
  for (const Case& c : cases) {
    Load(poet_text(c.noun));
    EXPECT_EQ(Compose(1, 1), c.line) << c.noun;
  }
}

TEST_F(ComposerTest, ZeroOrNegativeLinesGiveTheEmptyPoem) {
  Load(poet_text("cat(it)/a/\n", "/a/a/\n*sub sees *obj\n"));
  for (int32_t lines : {0, -1, INT32_MIN}) {
    poem_[0] = 'x';
    EXPECT_EQ(Compose(5, lines), "") << lines;
  }
}

TEST_F(ComposerTest, PoemEndsAfterTheLastWholeLineThatFits) {
  std::string long_verb = "*sub " + std::string(19990, 'w') + " *obj\n";
  Load(poet_text("cat(it)/a/\n", "/a/a/\n" + long_verb));
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::string poem = Compose(seed, 100, 100000);
    std::vector<std::string> lines = Lines(poem);
    ASSERT_EQ(lines.size(), 3u) << seed;  // a fourth line of 20000 bytes would pass 64000
    EXPECT_EQ(poem.substr(poem.size() - 2), ".\n");
    EXPECT_EQ(std::count(poem.begin(), poem.end(), ','), 2);
  }
}

TEST_F(ComposerTest, APoemOfTheMostLinesStopsInsideItsBufferExactOrFluent) {
  // Lines of a 90-byte verb: the buffer holds some 700 of the 32 000 asked
  // for, and the poem's terminator stays inside it.
  std::string verb = "*sub " + std::string(80, 'w') + " *obj";
  ASSERT_EQ(verb.size(), 90u);
  Load(poet_text("cat(it)/a/\ndog(it)/a/\n", "/a/a/\n" + verb + "\n"));
  for (bool fluent : {false, true}) {
    poem_.assign(poem_buffer_size + 64, 'x');
    std::string poem = Compose(5, 32000, 0, fluent);
    EXPECT_LT(poem.size(), static_cast<size_t>(poem_buffer_size)) << fluent;
    EXPECT_GT(poem.size(), static_cast<size_t>(poem_buffer_size - 200)) << fluent;
    EXPECT_EQ(poem.substr(poem.size() - 2), ".\n") << fluent;
    EXPECT_EQ(poem_.substr(poem_buffer_size), std::string(64, 'x')) << "nothing is written past the buffer";
  }
}

TEST_F(ComposerTest, FirstLineThatCannotFitGivesTheEmptyPoem) {
  Load(poet_text("cat(it)/a/\n", "/a/a/\n*sub " + std::string(64000, 'w') + " *obj\n"));
  EXPECT_EQ(Compose(3), "");
}

TEST_F(ComposerTest, WrappingCountsTowardsTheBuffer) {
  // At width 6 every "w " of the template becomes "\n    w": a line of about
  // 5000 bytes wraps to about 15000, so only four of ten lines fit.
  std::string words;
  for (int i = 0; i < 2500; ++i) words += "w ";
  Load(poet_text("cat(it)/a/\n", "/a/a/\n*sub " + words + "*obj\n"));
  std::string poem = Compose(9, 10, 6);
  EXPECT_LT(poem.size(), static_cast<size_t>(poem_buffer_size));
  EXPECT_GT(poem.size(), static_cast<size_t>(poem_buffer_size - 16000));
  EXPECT_EQ(std::count(poem.begin(), poem.end(), ','), 3);
  EXPECT_EQ(poem.substr(poem.size() - 2), ".\n");
}

TEST_F(ComposerTest, SelfGrowingPhraseEndsThePoemBeforeIt) {
  // The only noun's text holds "*sub" after its first character: no line can fit.
  Load(poet_text("x*sub(it)/a/\n", "/a/a/\n*sub sees *obj\n"));
  EXPECT_EQ(Compose(1), "");
}

TEST_F(ComposerTest, LongPhrasesAreNeverCut) {
  std::string noun(10000, 'n');
  std::string quality(3000, 'q');
  Load(poet_text(noun + "(they)/a/\n", "/a/a/\n*sub sees *obj\n", "/a/\n" + quality + "(it)/a/\n"));
  bool saw_quality = false;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::string poem = Compose(seed, 3, 100000);
    ASSERT_NE(poem.find(noun.substr(1) + " sees " + noun), std::string::npos) << seed;
    saw_quality |= poem.find("their " + quality) != std::string::npos;
  }
  EXPECT_TRUE(saw_quality);
}

TEST_F(ComposerTest, QualityThatFillsThePhraseBufferExactly) {
  // "their " and 249 bytes are 255 characters: the 256-byte minimum holds them.
  std::string quality(249, 'q');
  Load(poet_text("the cats(they)/a/\n", "/a/a/\n*sub sees *obj\n", "/a/\n" + quality + "(it)/a/\n"));
  bool saw_quality = false;
  for (uint32_t seed = 1; seed <= 40 && !saw_quality; ++seed)
    saw_quality = Compose(seed, 6, 100000).find("their " + quality) != std::string::npos;
  EXPECT_TRUE(saw_quality);
}

// Every phrase here is "they": a quality's "their bones" could always be
// taken for the other role's, so a fluent line names the owner where its
// noun gives a possessive form, and is drawn again where it gives none.
TEST_F(ComposerTest, FluentPossessiveNamesItsOwnerOrIsDrawnAgain) {
  Load(poet_text("the cattle{||'s}(they)/beast/\nthe goats(they)/beast/\nthe players(they)/person/\n",
                 "/person/thing/\n*sub carried *obj\n/person/beast/\n*sub fed *obj\n/thing/person/\n*sub weighed on "
                 "*obj\n/beast/person/\n*sub followed *obj\n",
                 "/beast/\nbones(they)/thing/\n"));
  int named = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::string poem = ComposeFluently(seed);
    EXPECT_EQ(poem.find("their bones"), std::string::npos) << seed << "\n" << poem;
    EXPECT_EQ(poem.find("goats' bones"), std::string::npos) << seed;
    for (size_t at = poem.find("the cattle's bones"); at != std::string::npos; at = poem.find("the cattle's", at + 1))
      ++named;
  }
  EXPECT_GT(named, 20);
  // Exact poems keep the possessive pronoun and the braces as written.
  bool exact_pronoun = false;
  for (uint32_t seed = 1; seed <= 300 && !exact_pronoun; ++seed)
    exact_pronoun = Compose(seed).find("their bones") != std::string::npos;
  EXPECT_TRUE(exact_pronoun);
}

TEST_F(ComposerTest, LongPossessiveFormsAreNeverCut) {
  std::string owner(5000, 'o');
  Load(poet_text("{" + owner + "|" + owner + "|" + owner + "'s}(they)/a/\nthe cats(they)/a/\n",
                 "/a/a/\n*sub sees *obj\n", "/a/\nbones(they)/a/\n"));
  bool named = false;
  for (uint32_t seed = 1; seed <= 200 && !named; ++seed)
    named = ComposeFluently(seed, 6, 100000).find(owner + "'s bones") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(ComposerTest, TypeWithoutQualitiesLeavesTheSlotAfterOneDraw) {
  Load(poet_text("cat(it)/a/b/\n", "/a/a/\n*sub sees *obj\n", "/b/\nfur(he)/a/\n"));
  // Type 0 is /b/, the only one with qualities; type 1 is /a/.
  PhraseSlot slot{};
  Random random;
  pick_noun(poet_, &slot, &random);
  for (uint32_t seed = 1; seed < 200; ++seed) {
    random_seed(&random, seed);
    int32_t type_draw = random_next(&random) % 2;
    uint32_t after_one_draw = random.state;
    random_next(&random);
    uint32_t after_two_draws = random.state;
    const PhraseEntry* quality_before = slot.quality;
    random_seed(&random, seed);
    pick_quality(poet_, &slot, &random);
    if (poet_->nouns[0].type_indices[type_draw] == 0) {
      EXPECT_EQ(slot.quality, &poet_->types[0].qualities[0]);
      EXPECT_EQ(slot.pronoun_gender, gender_he);
      EXPECT_EQ(slot.noun_gender, gender_it);
      EXPECT_EQ(random.state, after_two_draws);
    } else {
      EXPECT_EQ(slot.quality, quality_before);
      EXPECT_EQ(random.state, after_one_draw);
    }
  }
}

}  // namespace
