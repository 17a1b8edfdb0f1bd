#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compose/compose.h"

namespace {

// Runs an edit on `text` inside a buffer of `room` bytes followed by guard bytes.
template <typename Edit>
std::string edited(const std::string& text, size_t room, Edit edit, bool* fitted = nullptr) {
  std::vector<char> buffer(room + 16, '#');
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  bool ok = edit(buffer.data(), room);
  if (fitted != nullptr) *fitted = ok;
  for (size_t i = room; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << "written past the room at " << i;
  return ok ? std::string(buffer.data()) : std::string("[did not fit]");
}

std::string replaced(const char* placeholder, const char* replacement, const std::string& text, size_t room = 1000) {
  return edited(text, room, [&](char* t, size_t r) { return replace_placeholder(placeholder, replacement, t, r); });
}

// Runs an edit of a line that returns its new length, or 0 when it did not fit.
template <typename Edit>
std::string line_edited(const std::string& line, size_t room, Edit edit) {
  return edited(line, room, [edit](char* t, size_t r) {
    size_t length = edit(t, std::strlen(t), r);
    if (length != 0) {
      EXPECT_EQ(length, std::strlen(t)) << "the length returned";
    }
    return length != 0;
  });
}

std::string wrapped(int32_t width, const std::string& line, size_t room = 1000) {
  return line_edited(line, room, [width](char* t, size_t length, size_t r) { return wrap_lines(t, length, width, r); });
}

TEST(ReplacePlaceholderTest, ReplacesEveryOccurrence) {
  struct Case {
    const char* placeholder;
    const char* replacement;
    const char* text;
    const char* result;
  } cases[] = {
      {"*psub", "his", "I see *psub dog,\n", "I see his dog,\n"},
      {"*psub", "my", "I see *psub dog,\n", "I see my dog,\n"},
      {"*psub", "their", "I see *psub dog,\n", "I see their dog,\n"},
      {"*sub", "the cat", "*sub sees *sub,\n", "the cat sees the cat,\n"},
      {"*sub", "the cat", "*SUB sees,\n", "*SUB sees,\n"},
      {"*sub", "the cat", "it sees *su", "it sees *su"},
      {"*sub", "", "*sub*sub,\n", "*sub,\n"},
      {"*sub", "", "ends in *sub", "ends in "},
      {"*sub", "*sub", "*sub,\n", "*sub,\n"},
      {"*sub", "50% *s", "*subub,\n", "50% 50% *s,\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(replaced(c.placeholder, c.replacement, c.text), c.result) << c.text;
}

TEST(ReplacePlaceholderTest, RefusesWhatWouldNotFit) {
  EXPECT_EQ(replaced("*sub", "abcdef", "*sub *sub", 14), "abcdef abcdef");
  EXPECT_EQ(replaced("*sub", "abcdef", "*sub *sub", 13), "[did not fit]");
  EXPECT_EQ(replaced("*sub", "", "*sub", 5), "");
}

TEST(ReplacePlaceholderTest, SelfGrowingReplacementNeverFits) {
  EXPECT_EQ(replaced("*sub", "a*sub", "*sub,\n", 64000), "[did not fit]");
  EXPECT_EQ(replaced("*sub", "a*sub", "no placeholder,\n", 64000), "no placeholder,\n");
}

TEST(WrapLinesTest, BreaksAtTheLastSpaceWithinTheWidth) {
  struct Case {
    int32_t width;
    const char* line;
    const char* result;
  } cases[] = {
      {20, "The cat sees the dog and the bird and the fish,\n",
       "The cat sees the dog\n    and the bird and\n    the fish,\n"},
      {10, "The quick brown fox,\n", "The quick\n    brown\n    fox,\n"},
      {22, "The cat sees the dog,\n", "The cat sees the\n    dog,\n"},
      {23, "The cat sees the dog,\n", "The cat sees the dog,\n"},
      {10, "Unquestionably so,\n", "Unquestionably\n    so,\n"},  // a long word stands alone
      {16, "The shepherd taught the schoolchildren the names of the stars,\n",
       "The shepherd\n    taught the\n    schoolchildren\n    the names of\n    the stars,\n"},
      {5, "Abcdefgh ij,\n", "Abcdefgh\n    ij,\n"},
      {4, "Abcdefgh ij,\n", "Abcdefgh ij,\n"},  // no wider than the indentation: no break past the width
      {20, "Aaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbb,\n", "Aaaa\n    bbbbbbbbbbbbbbbbbbbbbbbbbbbbb,\n"},
      {3, "He is a cat,\n", "He\n    is a cat,\n"},
      {0, "He is a cat,\n", "He is a cat,\n"},
      {-5, "He is a cat,\n", "He is a cat,\n"},
      {0, " He is,\n", "\n    He is,\n"},
      {4, "aaaa  bbbb,\n", "aaaa\n    \n    bbbb,\n"},
      {2147483647, "He is a cat,\n", "He is a cat,\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapped(c.width, c.line), c.result) << c.width << " " << c.line;
}

// The rule for a line of one byte a column, step by step: a segment as long
// as the width or longer breaks at its last space from index `width` down
// to index 0 in the first segment, 4 in the others; without one there, for a
// width above 4, at its first space after index `width`.
std::string wrapped_by_the_byte_rule(std::string line, int32_t width) {
  size_t start = 0;
  for (bool first = true;; first = false) {
    auto length = static_cast<int64_t>(line.size() - start);
    if (length < width) break;
    int64_t found = -1;
    for (int64_t i = std::min<int64_t>(width, length - 1); i >= (first ? 0 : 4) && found < 0; --i)
      if (line[start + static_cast<size_t>(i)] == ' ') found = i;
    for (int64_t i = width + 1; width > 4 && i < length && found < 0; ++i)
      if (line[start + static_cast<size_t>(i)] == ' ') found = i;
    if (found < 0) break;
    line.replace(start + static_cast<size_t>(found), 1, "\n    ");
    start += static_cast<size_t>(found) + 1;
  }
  return line;
}

TEST(WrapLinesTest, AsciiLinesBreakByTheByteRule) {
  std::mt19937 generator(2026);
  auto below = [&](uint32_t n) { return static_cast<int32_t>(generator() % n); };
  int64_t broken = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string line(static_cast<size_t>(below(3)), ' ');  // sometimes blanks in front
    for (int words = below(30); words > 0; --words) {
      line += std::string(static_cast<size_t>(1 + below(12)), static_cast<char>('a' + below(26)));
      line += std::string(static_cast<size_t>(1 + (below(8) == 0)), ' ');
    }
    line += ",\n";
    for (int32_t width : {below(90) - 4, below(90), 1 << 20}) {
      std::string expected = wrapped_by_the_byte_rule(line, width);
      ASSERT_EQ(wrapped(width, line, 2000), expected) << width << " [" << line << "]";
      broken += expected != line;
    }
  }
  EXPECT_GT(broken, 3000);
}

TEST(WrapLinesTest, CountsDisplayColumnsOfUtf8) {
  struct Case {
    int32_t width;
    const char* line;
    const char* result;
  } cases[] = {
      // 21 columns with the line feed, and 25 bytes: not broken at 22.
      {22, "Hélas, élise a rêvé,\n", "Hélas, élise a rêvé,\n"},
      {21, "Hélas, élise a rêvé,\n", "Hélas, élise a\n    rêvé,\n"},
      {10, "Жена рыбака смотрела,\n", "Жена\n    рыбака\n    смотрела,\n"},
      // Each of these characters takes two columns.
      {10, "東京 の月 を見た 猫,\n", "東京 の月\n    を見た\n    猫,\n"},
      // Bytes that begin no UTF-8 character take a column each, as Latin-1 did.
      {10, "\xe9t\xe9 br\xfbl\xe9 \xe0 c\xf4t\xe9,\n", "\xe9t\xe9 br\xfbl\xe9\n    \xe0\n    c\xf4t\xe9,\n"},
      // A combining mark takes none.
      {8, "e\xcc\x81te\xcc\x81 du vent,\n", "e\xcc\x81te\xcc\x81 du\n    vent,\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapped(c.width, c.line), c.result) << c.width << " " << c.line;
}

// What capitalise makes of `text` in `room` bytes.
std::string capitalised(const std::string& text, size_t room = 100) { return line_edited(text, room, capitalise); }

TEST(CapitaliseTest, MakesTheFirstCharacterACapital) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"i saw,\n", "I saw,\n"},
      {"a cat,\n", "A cat,\n"},
      {"zebras,\n", "Zebras,\n"},  // both ends of the ASCII letters
      {"Oh,\n", "Oh,\n"},
      {"{oh},\n", "{oh},\n"},  // the bytes after "z" and before "a" are no letters
      {"`oh`,\n", "`oh`,\n"},
      {"3 cats,\n", "3 cats,\n"},
      {"élise,\n", "Élise,\n"},
      {"жена,\n", "Жена,\n"},
      {"猫,\n", "猫,\n"},
      {"\xe9t\xe9,\n", "\xe9t\xe9,\n"},           // Latin-1 bytes stay as they are
      {"ıssız,\n", "Issız,\n"},                   // a capital shorter than its small letter
      {"ɐ turned,\n", "\xe2\xb1\xaf turned,\n"},  // and one longer: U+2C6F
      {"ǆ,\n", "ǅ,\n"},                           // the title case, not the upper case
  };
  for (const Case& c : cases) EXPECT_EQ(capitalised(c.text), c.result) << c.text;
}

TEST(CapitaliseTest, RefusesACapitalThatWouldNotFit) {
  // "ɐ x" is 4 bytes; its capital makes 5, 6 with the terminator.
  EXPECT_EQ(capitalised("ɐ x", 6), "\xe2\xb1\xaf x");
  EXPECT_EQ(capitalised("ɐ x", 5), "[did not fit]");
  EXPECT_EQ(capitalised("ı x", 5), "I x");
}

TEST(WrapLinesTest, RefusesWhatWouldNotFit) {
  // 21 bytes wrapped into 29 need 30 with the terminator.
  EXPECT_EQ(wrapped(10, "The quick brown fox,\n", 30), "The quick\n    brown\n    fox,\n");
  EXPECT_EQ(wrapped(10, "The quick brown fox,\n", 29), "[did not fit]");
}

}  // namespace
