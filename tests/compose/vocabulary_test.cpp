// The shipped vocabularies load without a message and compose for many seeds.

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "compose/compose.h"
#include "poet/poet.h"
#include "support/random.h"
#include "support/session_test.h"

namespace {

class ShippedVocabularyTest : public SessionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedVocabularyTest, FiveHundredSeedsComposeWithoutAMessage) {
  const PoetData* poet = load_file(std::string(VERSIFAX_EXAMPLES "/") + GetParam());
  PhraseBuffers phrases = new_phrase_buffers(&session, poet);
  std::string poem(poem_buffer_size, '\0');
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    Random random;
    random_seed(&random, seed);
    compose_poem(poem.data(), poet, phrases, &random, 6, 60, false, nullptr);
    std::string text = poem.c_str();
    // Every line but the last ends in a comma; an exclamation may carry a comma of its own.
    size_t line_ends = 0;
    for (size_t at = text.find(",\n"); at != std::string::npos; at = text.find(",\n", at + 1))
      if (text.compare(at + 2, 4, "    ") != 0) ++line_ends;
    ASSERT_EQ(line_ends, 5u) << seed << "\n" << text;
    ASSERT_EQ(text.substr(text.size() - 2), ".\n") << seed;
  }
  EXPECT_EQ(session.text_length, 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, ShippedVocabularyTest,
                         ::testing::Values("poet.txt", "sea.txt", "city-night.txt", "mountain-winter.txt",
                                           "circus.txt"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find_first_of(".-"));
                         });

}  // namespace

namespace {

// The display columns of `text`, as the wrapping counts them.
int64_t columns(std::string_view text) {
  int64_t count = 0;
  for (size_t at = 0; at < text.size();) {
    utf8proc_int32_t code;
    auto bytes = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                                  static_cast<utf8proc_ssize_t>(text.size() - at), &code);
    if (bytes <= 0 || static_cast<unsigned char>(text[at]) < 0x80) {
      ++count;
      ++at;
    } else {
      count += utf8proc_charwidth(code);
      at += static_cast<size_t>(bytes);
    }
  }
  return count;
}

using Utf8VocabularyTest = SessionTest;

TEST_F(Utf8VocabularyTest, LinesWrapWithinTheWidthInColumnsAndBeginWithCapitals) {
  const PoetData* poet = load_file(VERSIFAX_POETS "/utf8.txt");
  PhraseBuffers phrases = new_phrase_buffers(&session, poet);
  std::string poem(poem_buffer_size, '\0');
  int64_t pieces = 0, broken = 0;
  // Poems of one line: its first piece begins the line, the others continue it.
  for (int32_t width = 10; width <= 80; width += 7)
    for (uint32_t seed = 1; seed <= 300; ++seed) {
      Random random;
      random_seed(&random, seed);
      std::string text(poem.data(), compose_poem(poem.data(), poet, phrases, &random, 1, width, false, nullptr));
      for (size_t start = 0, feed; (feed = text.find('\n', start)) != std::string::npos; start = feed + 1) {
        std::string_view piece(text.data() + start, feed - start + 1);  // its line feed counted
        bool continuation = start > 0;
        if (!continuation) {
          utf8proc_int32_t first;
          utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(piece.data()), 4, &first);
          ASSERT_EQ(utf8proc_totitle(first), first) << "no capital: " << piece;
        }
        // A piece broken off ends where its break space stood, within the
        // width, or is a word too long for it; the last piece, if of the
        // width or more with its line feed, holds no space it could have been
        // broken at.
        bool last = feed + 1 == text.size();
        size_t indent = continuation ? 4 : 0;
        if (!last) {
          std::string_view words = piece.substr(indent, piece.size() - 1 - indent);
          if (words.find(' ') != std::string_view::npos) {
            ASSERT_LE(columns(piece.substr(0, piece.size() - 1)), width) << piece;
          }
        } else if (columns(piece) >= width) {
          for (size_t at = indent; at < piece.size(); ++at)
            ASSERT_FALSE(piece[at] == ' ' && columns(piece.substr(0, at)) <= width) << width << ": " << piece;
        }
        ++pieces;
        broken += continuation;
      }
    }
  EXPECT_GT(pieces, 3000);
  EXPECT_GT(broken, 500);
}

}  // namespace
