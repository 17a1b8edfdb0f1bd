// A composer that composes fluently: the room it keeps for what a fluent
// poem's lines say is had once, with the first fluent poem, and a call that
// cannot have it fails alone; versifax_compose_with composes exactly.

#include <gtest/gtest.h>

#include <string>

#include "support/poet_text.h"
#include "support/test_platform.h"
#include "versifax.h"

namespace {

// A vocabulary whose fluent poems differ from its exact ones: its verbs
// have forms by person.
const std::string forms_text =
    poet_text("the king(he)/a/\nthe geese(they)/a/\n{I|me}(i)/a/\n",
              "/a/a/\n*sub {waits|wait} for *obj\n*sub {is|are|am} kind to *obj\n*sub {sings|sing} to *obj\n");

class FluentComposerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_test_platform();
    ASSERT_EQ(versifax_load_bytes(forms_text.data(), forms_text.size(), &poet_, nullptr), VERSIFAX_OK);
    // The options are made first, so that the heap the tests count is the composers'.
    for (bool fluent : {false, true}) {
      ASSERT_EQ(versifax_new_options(&options_[fluent], nullptr), VERSIFAX_OK);
      versifax_options_set_fluent(options_[fluent], fluent);
    }
  }
  void TearDown() override {
    for (versifax_options* options : options_) versifax_free_options(options);
    versifax_free_poet(poet_);
    EXPECT_EQ(heap_blocks_outstanding(), 0);
  }

  // The poem of `seed` from `composer`, or its status and message.
  std::string Compose(versifax_composer* composer, uint32_t seed, bool fluent) {
    const char* poem;
    size_t length;
    char* message = nullptr;
    int status = versifax_compose_with_options(composer, &seed, options_[fluent], &poem, &length, &message);
    if (status != VERSIFAX_OK) {
      std::string failure = "[" + std::to_string(status) + "] " + (message != nullptr ? message : "");
      versifax_free_text(message);
      return failure;
    }
    return std::string(poem, length);
  }

  versifax_poet* poet_ = nullptr;
  versifax_options* options_[2] = {nullptr, nullptr};  // exact, fluent
};

TEST_F(FluentComposerTest, ComposeWithIsNeverFluent) {
  versifax_composer* fresh;
  versifax_composer* used;
  ASSERT_EQ(versifax_new_composer(poet_, &fresh, nullptr), VERSIFAX_OK);
  ASSERT_EQ(versifax_new_composer(poet_, &used, nullptr), VERSIFAX_OK);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::string fluent = Compose(used, seed, true);
    uint32_t next = seed;
    const char* poem;
    size_t length;
    ASSERT_EQ(versifax_compose_with(used, &next, 6, 60, &poem, &length, nullptr), VERSIFAX_OK);
    std::string exact(poem, length);
    EXPECT_EQ(exact, Compose(fresh, seed, false)) << seed;
    EXPECT_NE(exact, fluent) << seed;
    EXPECT_NE(exact.find('{'), std::string::npos) << "the forms stand as written: " << exact;
  }
  versifax_free_composer(fresh);
  versifax_free_composer(used);
}

TEST_F(FluentComposerTest, AComposerComposesThousandsOfFluentPoemsInTheMemoryOfTheFirst) {
  versifax_composer* composer;
  ASSERT_EQ(versifax_new_composer(poet_, &composer, nullptr), VERSIFAX_OK);
  int64_t before = heap_blocks_outstanding();
  Compose(composer, 1, true);
  int64_t after_first = heap_blocks_outstanding();
  EXPECT_GT(after_first, before) << "the first fluent poem takes its room";
  for (uint32_t seed = 2; seed <= 5000; ++seed) {
    std::string poem = Compose(composer, seed, true);
    EXPECT_EQ(poem.substr(poem.size() - 2), ".\n") << poem;
    if (heap_blocks_outstanding() != after_first) {
      ADD_FAILURE() << "poem " << seed << " took memory";
      break;
    }
  }
  versifax_free_composer(composer);
}

TEST_F(FluentComposerTest, AFluentPoemWhoseRoomCannotBeHadFailsAloneAndTheNextHasIt) {
  // The room takes two requests: its record, and the block of its session.
  for (int64_t request : {1, 2}) {
    versifax_composer* composer;
    versifax_composer* fresh;
    ASSERT_EQ(versifax_new_composer(poet_, &composer, nullptr), VERSIFAX_OK);
    ASSERT_EQ(versifax_new_composer(poet_, &fresh, nullptr), VERSIFAX_OK);
    int64_t blocks = heap_blocks_outstanding();
    fail_heap_request_at(request);
    std::string failed = Compose(composer, 7, true);
    EXPECT_EQ(heap_blocks_outstanding(), blocks) << "the composer keeps its buffers, and no more";
    EXPECT_EQ(failed.substr(0, 4), "[2] ") << failed;
    EXPECT_NE(failed.find("Ran out of memory"), std::string::npos) << failed;
    EXPECT_EQ(Compose(composer, 7, false), Compose(fresh, 7, false)) << "exact poems need no more memory";
    EXPECT_EQ(Compose(composer, 7, true), Compose(fresh, 7, true)) << "the next fluent poem has its room";
    versifax_free_composer(composer);
    versifax_free_composer(fresh);
  }
}

}  // namespace
