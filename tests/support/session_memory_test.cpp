// Arenas and sessions on the test heap: what a refused request writes, that
// an arena gives back every block it took, and the session's text.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/arena.h"
#include "support/session.h"
#include "support/session_test.h"
#include "support/test_platform.h"

namespace {

using SessionMemoryTest = SessionTest;

// Each case puts a block in the scratch arena first, so the end of the call has more to give back
// than the arena that met the refusal.
TEST_F(SessionMemoryTest, ARefusedRequestWritesItsMessageAndSizeAndEndsTheCall) {
  struct Case {
    const char* message;
    int64_t size;
    const char* written;
  } cases[] = {
      {"Couldnt allocate space for subject string\n", 256,
       "Couldnt allocate space for subject string\nCouldnt allocate 256 bytes\nRan out of memory\n[ended]"},
      {nullptr, 64000, "Couldnt allocate 64000 bytes\nRan out of memory\n[ended]"},
      {"Low memory\n", -1, "Low memory\nCouldnt allocate -1 bytes\nRan out of memory\n[ended]"},
  };
  for (const Case& c : cases) {
    allocate(&session, &session.scratch, 10, nullptr);  // a block the end must give back
    // Room for the report is taken before a failure is armed: the longest one, 42 + 27 + 18 = 87
    // bytes, fits in 200.
    reserve_text(&session, 200);
    // A size of -1 must be refused on its own account, with no heap failure armed.
    if (c.size >= 0) fail_heap_request_at(1);  // the arena's first block
    EXPECT_EQ(text_of_end(&session, [&] { allocate(&session, &session.arena, c.size, c.message); }), c.written);
    EXPECT_TRUE(session.out_of_memory);
    EXPECT_EQ(heap_blocks_outstanding(), 0) << c.size;
    reset_test_platform();
  }
}

TEST_F(SessionMemoryTest, EmptyAndAbsentEndMessagesWriteNothing) {
  EXPECT_EQ(text_of_end(&session, [&] { end_call(&session, ""); }), "[ended]");
  EXPECT_EQ(text_of_end(&session, [&] { end_call(&session, nullptr); }), "[ended]");
}

TEST_F(SessionMemoryTest, RequestsAreAlignedDistinctAndWholeAcrossBlocks) {
  // The sizes lie on both sides of a quarter of a block, and an empty request must still get an
  // aligned address.
  std::vector<std::pair<unsigned char*, size_t>> requests;
  for (int round = 0; round < 300; ++round)
    for (size_t size : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{100}, arena_block_size / 4,
                        arena_block_size / 4 + 1, arena_block_size})
      requests.emplace_back(static_cast<unsigned char*>(allocate(&session, &session.scratch, size, nullptr)), size);
  // All requests are filled before the first is read back, so an overlap shows as another
  // request's byte. The fill runs from 0 to 250: requests 0 and 251 share a value, but neighbours
  // differ.
  for (size_t i = 0; i < requests.size(); ++i) {
    ASSERT_EQ(reinterpret_cast<uintptr_t>(requests[i].first) % 8, 0u) << requests[i].second;
    std::memset(requests[i].first, static_cast<int>(i % 251), requests[i].second);
  }
  for (size_t i = 0; i < requests.size(); ++i)
    for (size_t k = 0; k < requests[i].second; ++k)
      ASSERT_EQ(requests[i].first[k], i % 251) << "request " << i << " of " << requests[i].second << " bytes";
  EXPECT_GT(heap_blocks_outstanding(), 300);
  // TearDown releases the session again, so a release must leave it fit for a second one.
  release_session(&session);
  EXPECT_EQ(heap_blocks_outstanding(), 0);
}

TEST_F(SessionMemoryTest, ARefusedBlockLeavesTheArenaAsItWas) {
  fail_heap_request_at(1);
  EXPECT_EQ(arena_alloc(&session.arena, 8), nullptr);
  EXPECT_EQ(session.arena.blocks, nullptr);
  char* first = static_cast<char*>(arena_alloc(&session.arena, 8));
  char* second = static_cast<char*>(arena_alloc(&session.arena, 8));
  fail_heap_request_at(1);
  EXPECT_EQ(arena_alloc(&session.arena, arena_block_size), nullptr);  // a block of its own
  // The distance between two small requests is measured, not taken as 8, because AddressSanitizer
  // builds leave a gap. Landing one such distance on shows that the refusal did not move the place
  // to carve from.
  EXPECT_EQ(arena_alloc(&session.arena, 8), second + (second - first));
}

TEST_F(SessionMemoryTest, SessionsShareNoMemory) {
  Session other;
  allocate(&session, &session.arena, 24, nullptr);
  int64_t mine = heap_blocks_outstanding();
  allocate(&other, &other.arena, 24, nullptr);
  allocate(&other, &other.scratch, 24, nullptr);
  // One block for each arena of the other session.
  EXPECT_EQ(heap_blocks_outstanding(), mine + 2);
  EXPECT_EQ(text_of_end(&other, [&] { end_call(&other, "Bye\n"); }), "Bye\n[ended]");
  EXPECT_EQ(heap_blocks_outstanding(), mine);
}

TEST_F(SessionMemoryTest, TextGrowsAndIsCutShortOnlyWhenItsRoomCannotBeHad) {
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
  // The 4 bytes held and 300 more make 304. Growth is refused, so 252 of them fill the 256 bytes
  // already there, the rest are dropped, and the call goes on.
  write_bytes(&session, std::string(300, 'x').data(), 300);  // past the first 256 bytes
  EXPECT_TRUE(session.text_lost);
  EXPECT_EQ(session.text_length, 256);
  EXPECT_EQ(std::string(session.text, 4), "kept");
}

TEST_F(SessionMemoryTest, RoomForAReportThatCannotBeHadEndsTheCall) {
  // Just one request is refused, so the report about it can still get room.
  fail_heap_request_at(1);
  EXPECT_EQ(text_of_end(&session, [&] { reserve_text(&session, 5000); }),
            "Couldnt allocate 5000 bytes\nRan out of memory\n[ended]");
  EXPECT_TRUE(session.out_of_memory);
}

}  // namespace
