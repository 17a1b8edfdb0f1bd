#include "support/tracked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/test_platform.h"

namespace {

class TrackedTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_test_platform(); }
  void TearDown() override {
    output_of_end([] { quit_program(nullptr); });
    EXPECT_EQ(tracked_blocks, nullptr);
    EXPECT_EQ(heap_blocks_outstanding(), 0);
  }
};

TEST_F(TrackedTest, ZeroBytesFailLikeAnExhaustedHeap) {
  EXPECT_EQ(output_of_end([] { tracked_alloc(0, "Couldnt allocate space for subject string\n"); }),
            "Couldnt allocate space for subject string\n"
            "Couldnt allocate 0 bytes\n"
            "Ran out of memory\n[status 1]");
}

TEST_F(TrackedTest, FailureWithoutMessagePrintsTheLastTwoLines) {
  fail_heap_request_at(1);
  EXPECT_EQ(output_of_end([] { tracked_alloc(64000, nullptr); }),
            "Couldnt allocate 64000 bytes\nRan out of memory\n[status 1]");
}

TEST_F(TrackedTest, BlockIsGivenBackWhenItsNodeCannotBeHad) {
  void* kept = tracked_alloc(10, nullptr);
  fail_heap_request_at(2);  // the block succeeds, its node fails
  EXPECT_EQ(output_of_end([] { tracked_alloc(77, "Low memory\n"); }),
            "Low memory\nCouldnt allocate 77 bytes\nRan out of memory\n[status 1]");
  ASSERT_FALSE(freed_blocks.empty());
  EXPECT_NE(freed_blocks[0].block, kept);
  EXPECT_EQ(freed_blocks[0].output_length, 0u);  // given back before any message
  auto kept_free = std::find_if(freed_blocks.begin(), freed_blocks.end(),
                                [kept](const FreedBlock& freed) { return freed.block == kept; });
  ASSERT_NE(kept_free, freed_blocks.end());
  EXPECT_GT(kept_free->output_length, 0u);  // released by the quit that follows the messages
}

TEST_F(TrackedTest, FreeingTwiceOrUntrackedEndsTheProgram) {
  EXPECT_EQ(output_of_end([] { tracked_free(&captured_output); }),
            "Tried to free non existant memory block\n[status 1]");
  void* block = tracked_alloc(8, nullptr);
  tracked_free(block);
  reset_test_platform();
  EXPECT_EQ(output_of_end([block] { tracked_free(block); }), "Tried to free non existant memory block\n[status 1]");
}

TEST_F(TrackedTest, QuitReleasesNewestFirstAndEmptiesTheList) {
  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(tracked_alloc(16 + i, nullptr));
  EXPECT_EQ(output_of_end([] { quit_program("Bye\n"); }), "Bye\n[status 1]");
  std::vector<const void*> block_frees;
  for (const FreedBlock& freed : freed_blocks)
    if (std::find(blocks.begin(), blocks.end(), freed.block) != blocks.end()) block_frees.push_back(freed.block);
  EXPECT_EQ(block_frees, std::vector<const void*>(blocks.rbegin(), blocks.rend()));
  EXPECT_EQ(tracked_blocks, nullptr);
}

TEST_F(TrackedTest, EmptyAndAbsentQuitMessagesPrintNothing) {
  EXPECT_EQ(output_of_end([] { quit_program(""); }), "[status 1]");
  EXPECT_EQ(output_of_end([] { quit_program(nullptr); }), "[status 1]");
}

TEST_F(TrackedTest, ManyBlocksFreedInAnyOrderKeepTheListWhole) {
  std::vector<void*> blocks;
  for (int i = 0; i < 5000; ++i) blocks.push_back(tracked_alloc(1 + i % 7, nullptr));
  std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
  for (size_t i = 0; i < blocks.size() / 2; ++i) tracked_free(blocks[i]);
  int64_t listed = 0;
  for (TrackedBlock* node = tracked_blocks; node != nullptr; node = node->next) {
    ++listed;
    if (node->next != nullptr) {
      EXPECT_EQ(node->next->newer, node);
    }
  }
  EXPECT_EQ(listed, 2500);
  for (size_t i = blocks.size() / 2; i < blocks.size(); ++i) tracked_free(blocks[i]);
  EXPECT_EQ(tracked_blocks, nullptr);
}

// The loader makes a run of blocks, then replaces each in turn: a new block in
// front, the old one given back. Every search then starts beside its target.
TEST_F(TrackedTest, ReplacingBlocksInTheOrderTheyWereMadeKeepsTheListWhole) {
  std::vector<void*> old_blocks, new_blocks;
  for (int i = 0; i < 1000; ++i) old_blocks.push_back(tracked_alloc(8 + i % 40, nullptr));
  for (size_t i = 0; i < old_blocks.size(); i += 1 + i % 3) {
    new_blocks.push_back(tracked_alloc(48, nullptr));
    tracked_free(old_blocks[i]);
    old_blocks[i] = nullptr;
  }
  std::vector<void*> expected(new_blocks.rbegin(), new_blocks.rend());
  for (auto block = old_blocks.rbegin(); block != old_blocks.rend(); ++block)
    if (*block != nullptr) expected.push_back(*block);
  std::vector<void*> listed;
  for (TrackedBlock* node = tracked_blocks; node != nullptr; node = node->next) {
    listed.push_back(node->block);
    if (node->next != nullptr) {
      EXPECT_EQ(node->next->newer, node);
    }
  }
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(heap_misuse_count(), 0);
  EXPECT_EQ(output_of_end([&] { tracked_free(old_blocks[0]); }), "Tried to free non existant memory block\n[status 1]");
  EXPECT_EQ(tracked_blocks, nullptr);
}

}  // namespace
