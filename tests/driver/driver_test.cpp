/*
 * Checks how the command line becomes settings: decimal parsing, the letter that selects an
 * option, the refusal left by an unreadable scheme or count, and the seed. The option tests give
 * each argument a new Settings and Random, so no case sees what an earlier one set. The last test
 * runs the whole driver in this process on the test platform and counts the heap blocks left.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>

#include "support/random.h"
#include "support/test_platform.h"

namespace {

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
  // Digits are taken modulo 2^32 and read as signed: 99999999999 less 23 times 4294967296 is
  // 1215752191. A sign or a space is no digit, so it ends the number at 0.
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
    Settings settings = new_settings();
    Random random;
    apply_option(c.argument, &settings, &random);
    // The defaults are 6 lines and 60 columns, so a row holding both shows an argument that
    // changed nothing, as "W40" does: its second character is 4.
    EXPECT_EQ(versifax_options_lines(settings.poem.get()), c.lines) << c.argument;
    EXPECT_EQ(versifax_options_width(settings.poem.get()), c.width) << c.argument;
  }
}

// A scheme or a count that cannot be read is kept as the settings' refusal:
// reading an option never ends the run itself.
TEST(OptionTest, AnUnreadableSchemeOrCountIsRefusedNotEnded) {
  for (const char* argument : {"-Rab1",
                               "-R"
                               "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopq",
                               "-M", "-M9-", "-M10-8", "-M0", "-M1000"}) {
    Settings settings = new_settings();
    Random random;
    EXPECT_TRUE(apply_option(argument, &settings, &random)) << argument;
    EXPECT_NE(settings.refused, nullptr) << argument;
  }
  for (const char* argument : {"-Raabb", "-Ra-b-", "-M8", "-M8-10"}) {
    Settings settings = new_settings();
    Random random;
    apply_option(argument, &settings, &random);
    EXPECT_EQ(settings.refused, nullptr) << argument;
  }
}

TEST(OptionTest, SeedOptionReplacesTheState) {
  Settings settings = new_settings();
  Random random;
  random_seed(&random, 99);
  apply_option("-s4294967297", &settings, &random);
  EXPECT_EQ(random.state, 1u);
  // 2147483649 is past the signed range, yet its bits reach the unsigned state whole, as
  // 0x80000001.
  apply_option("xS2147483649", &settings, &random);
  EXPECT_EQ(random.state, 0x80000001u);
}

TEST(DriverTest, ACheckKeepsNoMemoryWhenItEnds) {
  for (const char* path : {VERSIFAX_POETS "/worked.txt", VERSIFAX_EXAMPLES "/poet.txt"}) {
    reset_test_platform();
    std::string program = "versifax", file = path, check = "-C";
    char* argv[] = {program.data(), file.data(), check.data(), nullptr};
    std::string printed = output_of_end([&] { run_versifax(3, argv); });
    // The leading space and missing plural let this match "1 finding" and "0 findings" alike.
    EXPECT_NE(printed.find(" finding"), std::string::npos) << printed;
    EXPECT_EQ(heap_blocks_outstanding(), 0) << path;
  }
}

}  // namespace
