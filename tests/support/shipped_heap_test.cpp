// The shipped heap, linked on its own: blocks of every size are distinct,
// aligned and whole, given-back blocks are handed out again by their own pool,
// and pools share no block.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/platform.h"

namespace {

struct Block {
  unsigned char* data;
  size_t size;
};

// Fills each block with its own byte, then checks that no other block wrote over it.
void expect_whole(const std::vector<Block>& blocks) {
  for (size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i].data, static_cast<int>(i % 251), blocks[i].size);
  for (size_t i = 0; i < blocks.size(); ++i)
    for (size_t k = 0; k < blocks[i].size; ++k)
      ASSERT_EQ(blocks[i].data[k], i % 251) << "block " << i << " of " << blocks[i].size << " bytes, byte " << k;
}

class ShippedHeapTest : public ::testing::TestWithParam<bool> {};

TEST_P(ShippedHeapTest, BlocksOfEverySizeAreDistinctAlignedAndWhole) {
  HeapPool* pool = GetParam() ? heap_open_pool() : nullptr;
  std::vector<Block> blocks;
  for (int round = 0; round < 40; ++round)
    for (size_t size : {size_t{1}, size_t{8}, size_t{15}, size_t{16}, size_t{17}, size_t{32}, size_t{100}, size_t{255},
                        size_t{256}, size_t{257}, size_t{4000}, size_t{70000}})
      blocks.push_back(Block{static_cast<unsigned char*>(heap_alloc(pool, size)), size});
  for (size_t size : {size_t{1} << 20, (size_t{3} << 20) + 5})
    blocks.push_back(Block{static_cast<unsigned char*>(heap_alloc(pool, size)), size});
  for (const Block& block : blocks) {
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data) % 8, 0u) << block.size;
  }
  expect_whole(blocks);
  // Give back every other block and ask again: the new blocks and the kept
  // ones still do not overlap.
  for (size_t i = 0; i < blocks.size(); i += 2) {
    heap_free(pool, blocks[i].data, blocks[i].size);
    blocks[i].data = static_cast<unsigned char*>(heap_alloc(pool, blocks[i].size));
    ASSERT_NE(blocks[i].data, nullptr);
  }
  expect_whole(blocks);
  for (const Block& block : blocks) heap_free(pool, block.data, block.size);
  heap_close_pool(pool);
}

INSTANTIATE_TEST_SUITE_P(PoolAndCHeap, ShippedHeapTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Pool" : "CHeap"; });

#ifndef VERSIFAX_SYSTEM_HEAP
TEST(ShippedPoolTest, AGivenBackSmallBlockServesTheNextRequestOfItsClassInItsOwnPool) {
  HeapPool* pool = heap_open_pool();
  HeapPool* other = heap_open_pool();
  void* first = heap_alloc(pool, 40);
  heap_free(pool, first, 40);
  void* elsewhere = heap_alloc(other, 40);
  EXPECT_NE(elsewhere, first);         // the other pool has blocks of its own
  void* again = heap_alloc(pool, 33);  // 33 to 40 bytes share a class
  EXPECT_EQ(again, first);
  heap_free(pool, again, 33);
  heap_free(other, elsewhere, 40);
  heap_close_pool(other);
  heap_close_pool(pool);
}
#endif

}  // namespace
