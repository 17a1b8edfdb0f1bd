#include "driver/driver.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomTest, FirstDrawsAfterSeedOne) {
  random_seed(1);
  EXPECT_EQ(random_next(), 48271);
  EXPECT_EQ(random_next(), static_cast<int32_t>(48271LL * 48271 % 2147483647));
}

TEST(RandomTest, ZeroSeedActsAsOneAndBit31IsIgnored) {
  for (uint32_t seed : {0u, 0x80000000u, 0x80000001u}) {
    random_seed(seed);
    EXPECT_EQ(random_next(), 48271) << seed;
  }
}

TEST(RandomTest, MatchesTheDirectProductOverManyDraws) {
  random_seed(123456789);
  int64_t x = 123456789;
  for (int i = 0; i < 100000; ++i) {
    x = x * 48271 % 2147483647;
    ASSERT_EQ(random_next(), x);
  }
}

TEST(RandomTest, SuccessorForetellsTheNextDrawWithoutTakingIt) {
  for (uint32_t seed : {0u, 1u, 0x7FFFFFFEu, 0x7FFFFFFFu, 0xFFFFFFFFu, 123456789u}) {
    random_seed(seed);
    uint32_t foretold = random_successor(seed);
    EXPECT_EQ(random_state, seed);
    EXPECT_EQ(static_cast<uint32_t>(random_next()), foretold) << seed;
  }
}

TEST(ParseDecimalTest, ReadsLeadingDigitsWithWrap) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"40", 40},
      {"4x0", 4},
      {"+40", 0},
      {"-40", 0},
      {" 7", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},
      {"4294967297", 1},
      {"4294967296", 0},
      {"99999999999", 1215752191},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_decimal(c.text), c.value) << c.text;
}

TEST(OptionTest, SecondCharacterSelectsInEitherCase) {
  struct Case {
    const char* argument;
    int32_t lines;
    int32_t width;
  } cases[] = {
      {"-W40", 6, 40}, {"/W40", 6, 40}, {"xw40", 6, 40}, {"-W", 6, 0}, {"-l3", 3, 60},
      {"-L-2", 0, 60}, {"-Z5", 6, 60},  {"-", 6, 60},    {"", 6, 60},  {"W40", 6, 60},
  };
  for (const Case& c : cases) {
    lines_per_poem = 6;
    chars_per_line = 60;
    apply_option(c.argument);
    EXPECT_EQ(lines_per_poem, c.lines) << c.argument;
    EXPECT_EQ(chars_per_line, c.width) << c.argument;
  }
  lines_per_poem = 6;
  chars_per_line = 60;
}

TEST(OptionTest, SeedOptionReplacesTheState) {
  random_seed(99);
  apply_option("-s4294967297");
  EXPECT_EQ(random_state, 1u);
  apply_option("xS2147483649");
  EXPECT_EQ(random_state, 0x80000001u);
}

}  // namespace
