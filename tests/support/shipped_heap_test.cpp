// The arena on the shipped heap, linked on its own: a large request that
// does not fit is a block of its own and goes back to the system when the
// arena is released, and, under AddressSanitizer, every byte past a request
// is out of bounds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/arena.h"

namespace {

// The resident memory of the process, in bytes.
int64_t resident_bytes() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  return read == 2 ? int64_t{resident} * sysconf(_SC_PAGESIZE) : -1;
}

TEST(ShippedHeapTest, ALargeRequestThatDoesNotFitTakesABlockOfItsOwn) {
  Arena arena;
  char* first = static_cast<char*>(arena_alloc(&arena, 8));
  ASSERT_NE(first, nullptr);
  // Requests follow one another, with a gap between them under AddressSanitizer.
  char* second = static_cast<char*>(arena_alloc(&arena, 8));
  size_t gap = static_cast<size_t>(second - first) - 8;
  char* half = static_cast<char*>(arena_alloc(&arena, arena_block_size / 2));
  EXPECT_EQ(half, second + 8 + gap);  // what fits is carved
  char* rest = half + arena_block_size / 2 + gap;
  char* own = static_cast<char*>(arena_alloc(&arena, arena_block_size / 2));
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, rest);
  // The block small requests are carved from goes on where it was.
  EXPECT_EQ(arena_alloc(&arena, 8), rest);
  // Small requests go on in the block until one does not fit: that one
  // begins a new block, where the next ones follow it.
  char* at = rest + 8 + gap;
  char* next;
  for (int carved = 0; (next = static_cast<char*>(arena_alloc(&arena, arena_block_size / 4))) == at; ++carved) {
    ASSERT_LT(carved, 4);
    at += arena_block_size / 4 + gap;
  }
  EXPECT_EQ(arena_alloc(&arena, 8), next + arena_block_size / 4 + gap);
  std::memset(own, 1, arena_block_size / 2);
  std::memset(next, 2, arena_block_size / 4);
  arena_release(&arena);
  EXPECT_EQ(arena.blocks, nullptr);
}

TEST(ShippedHeapTest, ALargeRequestGoesBackToTheSystemWithItsArena) {
  constexpr size_t large = size_t{256} << 20;
  int64_t before = resident_bytes();
  if (before < 0) GTEST_SKIP() << "no /proc/self/statm to read the resident memory from";
  for (int round = 0; round < 3; ++round) {
    Arena arena;
    auto block = static_cast<char*>(arena_alloc(&arena, large));
    ASSERT_NE(block, nullptr);
    std::memset(block, 7, large);
    EXPECT_GE(resident_bytes() - before, static_cast<int64_t>(large) * 9 / 10);
    arena_release(&arena);
    EXPECT_LT(resident_bytes() - before, static_cast<int64_t>(large) / 10) << "round " << round;
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define ARENA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARENA_UNDER_ASAN 1
#endif
#endif

#ifdef ARENA_UNDER_ASAN
TEST(ShippedHeapDeathTest, AByteWrittenPastARequestIsReported) {
  for (size_t size : {size_t{5}, size_t{8}, size_t{100}, arena_block_size / 2}) {
    EXPECT_DEATH(
        {
          Arena arena;
          auto block = static_cast<volatile char*>(arena_alloc(&arena, size));
          arena_alloc(&arena, 8);  // a neighbour, right after it
          block[size] = 1;
        },
        "AddressSanitizer")
        << size;
  }
}
#endif

}  // namespace
