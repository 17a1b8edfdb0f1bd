#include <gtest/gtest.h>

#include <cstring>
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

std::string wrapped(int32_t width, const std::string& line, size_t room = 1000) {
  return edited(line, room, [width](char* t, size_t r) {
    size_t length = wrap_lines(t, std::strlen(t), width, r);
    if (length != 0) {
      EXPECT_EQ(length, std::strlen(t)) << "the length returned";
    }
    return length != 0;
  });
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
      {10, "Unquestionably so,\n", "Unquestionably so,\n"},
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

TEST(WrapLinesTest, RefusesWhatWouldNotFit) {
  // 21 bytes wrapped into 29 need 30 with the terminator.
  EXPECT_EQ(wrapped(10, "The quick brown fox,\n", 30), "The quick\n    brown\n    fox,\n");
  EXPECT_EQ(wrapped(10, "The quick brown fox,\n", 29), "[did not fit]");
}

}  // namespace
