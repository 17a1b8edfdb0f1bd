// The shipped vocabularies load without a message and compose for many seeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compose/compose.h"
#include "poet/poet.h"
#include "support/random.h"
#include "support/test_platform.h"
#include "support/tracked.h"

namespace {

class ShippedVocabularyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedVocabularyTest, FiveHundredSeedsComposeWithoutAMessage) {
  reset_test_platform();
  const PoetData* poet = load_poet((std::string(VERSIFAX_EXAMPLES "/") + GetParam()).c_str());
  PhraseBuffers phrases = new_phrase_buffers(poet);
  std::string poem(poem_buffer_size, '\0');
  for (uint32_t seed = 1; seed <= 500; ++seed) {
    Random random;
    random_seed(&random, seed);
    compose_poem(poem.data(), poet, phrases, &random, 6, 60);
    std::string text = poem.c_str();
    ASSERT_EQ(std::count(text.begin(), text.end(), ','), 5) << seed << "\n" << text;
    ASSERT_EQ(text.substr(text.size() - 2), ".\n") << seed;
  }
  EXPECT_EQ(captured_output, "");
  output_of_end([] { quit_program(nullptr); });
  EXPECT_EQ(heap_blocks_outstanding(), 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, ShippedVocabularyTest, ::testing::Values("poet.txt", "sea.txt", "city-night.txt"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find_first_of(".-"));
                         });

}  // namespace
