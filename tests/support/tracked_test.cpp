/*
 * Checks the list a session keeps of its tracked blocks, from the heap requests behind an entry to
 * the order in which blocks are given back. tracked_alloc puts a node at the front of the list,
 * linked both ways through next and newer, and tracked_free takes it out again. A refused request,
 * a free of a block the list does not hold, and quit_program all end the call, which releases what
 * is still listed; text_of_end catches that end and returns the text written.
 */
#include "support/tracked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/session_test.h"
#include "support/test_platform.h"

namespace {

using TrackedTest = SessionTest;

// No heap failure is armed here: the size 0 alone must bring the refusal.
TEST_F(TrackedTest, ZeroBytesFailLikeAnExhaustedHeap) {
  EXPECT_EQ(text_of_end(&session, [&] { tracked_alloc(&session, 0, "Couldnt allocate space for subject string\n"); }),
            "Couldnt allocate space for subject string\n"
            "Couldnt allocate 0 bytes\n"
            "Ran out of memory\n[ended]");
}

TEST_F(TrackedTest, FailureWithoutMessagePrintsTheLastTwoLines) {
  fail_heap_request_at(1);
  EXPECT_EQ(text_of_end(&session, [&] { tracked_alloc(&session, 64000, nullptr); }),
            "Couldnt allocate 64000 bytes\nRan out of memory\n[ended]");
}

TEST_F(TrackedTest, BlockIsGivenBackWhenItsNodeCannotBeHad) {
  void* kept = tracked_alloc(&session, 10, nullptr);
  // The count starts after the kept block has its node, so request 1 is the 77 bytes and request 2
  // their node.
  fail_heap_request_at(2);  // the block succeeds, its node fails
  EXPECT_EQ(text_of_end(&session, [&] { tracked_alloc(&session, 77, "Low memory\n"); }),
            "Low memory\nCouldnt allocate 77 bytes\nRan out of memory\n[ended]");
  ASSERT_FALSE(freed_blocks.empty());
  // The new block never reached the list, so the end of the call could not find it; tracked_alloc
  // has to give it back itself, before that end releases the listed ones.
  EXPECT_NE(freed_blocks[0].block, kept);  // the block without a node, given back first
  auto kept_free = std::find_if(freed_blocks.begin(), freed_blocks.end(),
                                [kept](const FreedBlock& freed) { return freed.block == kept; });
  EXPECT_NE(kept_free, freed_blocks.end());  // released by the quit that follows
}

TEST_F(TrackedTest, SessionsKeepTheirOwnBlocks) {
  Session other;
  ASSERT_TRUE(begin_session(&other, true));
  void* mine = tracked_alloc(&session, 24, nullptr);
  void* theirs = tracked_alloc(&other, 24, nullptr);
  // The block is live but listed in the first session, so to this one it is unknown. The mistake
  // ends the call of the session that made it and leaves the owner's list alone.
  EXPECT_EQ(text_of_end(&other, [&] { tracked_free(&other, mine); }),
            "Tried to free non existant memory block\n[ended]");
  EXPECT_EQ(other.tracked_blocks, nullptr);  // the end of its call gave back its own block
  EXPECT_TRUE(std::any_of(freed_blocks.begin(), freed_blocks.end(),
                          [theirs](const FreedBlock& freed) { return freed.block == theirs; }));
  ASSERT_NE(session.tracked_blocks, nullptr);
  EXPECT_EQ(session.tracked_blocks->block, mine);
  tracked_free(&session, mine);
}

TEST_F(TrackedTest, TextGrowsAndIsCutShortOnlyWhenItsRoomCannotBeHad) {
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    write_text(&session, "line of text\n");
    expected += "line of text\n";
  }
  EXPECT_EQ(std::string(session.text, static_cast<size_t>(session.text_length)), expected);
  EXPECT_FALSE(session.text_lost);
  release_text(&session);
  write_text(&session, "kept");
  fail_heap_request_at(1);
  // With 4 bytes held, 252 of the 300 still fit in 256; a refused growth cuts the text without
  // ending the call.
  write_bytes(&session, std::string(300, 'x').data(), 300);  // past the first 256 bytes
  EXPECT_TRUE(session.text_lost);
  EXPECT_EQ(session.text_length, 256);
  EXPECT_EQ(std::string(session.text, 4), "kept");
}

TEST_F(TrackedTest, RoomForAReportThatCannotBeHadEndsTheCall) {
  fail_heap_request_at(1);
  EXPECT_EQ(text_of_end(&session, [&] { reserve_text(&session, 5000); }),
            "Couldnt allocate 5000 bytes\nRan out of memory\n[ended]");
  EXPECT_TRUE(session.out_of_memory);
}

TEST_F(TrackedTest, FreeingTwiceOrUntrackedEndsTheCall) {
  // The address of a variable stands for a block that never came from the heap.
  EXPECT_EQ(text_of_end(&session, [&] { tracked_free(&session, &captured_output); }),
            "Tried to free non existant memory block\n[ended]");
  void* block = tracked_alloc(&session, 8, nullptr);
  tracked_free(&session, block);
  // A reset does not touch the session's list, so the second free fails because the first one took
  // the node out.
  reset_test_platform();
  EXPECT_EQ(text_of_end(&session, [&] { tracked_free(&session, block); }),
            "Tried to free non existant memory block\n[ended]");
}

TEST_F(TrackedTest, QuitReleasesNewestFirstAndEmptiesTheList) {
  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(tracked_alloc(&session, 16 + i, nullptr));
  EXPECT_EQ(text_of_end(&session, [&] { quit_program(&session, "Bye\n"); }), "Bye\n[ended]");
  std::vector<const void*> block_frees;
  // Frees of other memory are left out, so that the order of the five blocks can be compared by
  // itself.
  for (const FreedBlock& freed : freed_blocks)
    if (std::find(blocks.begin(), blocks.end(), freed.block) != blocks.end()) block_frees.push_back(freed.block);
  EXPECT_EQ(block_frees, std::vector<const void*>(blocks.rbegin(), blocks.rend()));
  EXPECT_EQ(session.tracked_blocks, nullptr);
}

TEST_F(TrackedTest, EmptyAndAbsentQuitMessagesPrintNothing) {
  EXPECT_EQ(text_of_end(&session, [&] { quit_program(&session, ""); }), "[ended]");
  EXPECT_EQ(text_of_end(&session, [&] { quit_program(&session, nullptr); }), "[ended]");
}

TEST_F(TrackedTest, ManyBlocksFreedInAnyOrderKeepTheListWhole) {
  std::vector<void*> blocks;
  // Sizes run from 1 to 7, as a size of 0 would end the call.
  for (int i = 0; i < 5000; ++i) blocks.push_back(tracked_alloc(&session, 1 + i % 7, nullptr));
  // The fixed seed gives the same order in each run, and the shuffle spreads the frees over the
  // list instead of working from one end.
  std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
  for (size_t i = 0; i < blocks.size() / 2; ++i) tracked_free(&session, blocks[i]);
  int64_t listed = 0;
  for (TrackedBlock* node = session.tracked_blocks; node != nullptr; node = node->next) {
    ++listed;
    if (node->next != nullptr) {
      // Walking along next proves one direction; this proves that a removal also mended the link
      // back.
      EXPECT_EQ(node->next->newer, node);
    }
  }
  EXPECT_EQ(listed, 2500);
  for (size_t i = blocks.size() / 2; i < blocks.size(); ++i) tracked_free(&session, blocks[i]);
  EXPECT_EQ(session.tracked_blocks, nullptr);
}

// The loader makes a run of blocks, then replaces each in turn: a new block in
// front, the old one given back. Every search then starts beside its target.
TEST_F(TrackedTest, ReplacingBlocksInTheOrderTheyWereMadeKeepsTheListWhole) {
  std::vector<void*> old_blocks, new_blocks;
  for (int i = 0; i < 1000; ++i) old_blocks.push_back(tracked_alloc(&session, 8 + i % 40, nullptr));
  // The step leaves some old blocks in place: i goes 0, 1, 3, 4, 6, 7, so 2, 5, 8 and so on are
  // kept. That makes 667 replaced and 333 kept.
  for (size_t i = 0; i < old_blocks.size(); i += 1 + i % 3) {
    new_blocks.push_back(tracked_alloc(&session, 48, nullptr));
    tracked_free(&session, old_blocks[i]);
    old_blocks[i] = nullptr;
  }
  // New blocks went in front, so they come first, newest to oldest, followed by the kept old ones
  // in the same order.
  std::vector<void*> expected(new_blocks.rbegin(), new_blocks.rend());
  for (auto block = old_blocks.rbegin(); block != old_blocks.rend(); ++block)
    if (*block != nullptr) expected.push_back(*block);
  std::vector<void*> listed;
  for (TrackedBlock* node = session.tracked_blocks; node != nullptr; node = node->next) {
    listed.push_back(node->block);
    if (node->next != nullptr) {
      EXPECT_EQ(node->next->newer, node);
    }
  }
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(heap_misuse_count(), 0);
  // Entry 0 was replaced and set to null above, so this frees a null pointer, which is refused
  // like an unknown block. The end of the call then releases the 1000 blocks still listed.
  EXPECT_EQ(text_of_end(&session, [&] { tracked_free(&session, old_blocks[0]); }),
            "Tried to free non existant memory block\n[ended]");
  EXPECT_EQ(session.tracked_blocks, nullptr);
}

}  // namespace
