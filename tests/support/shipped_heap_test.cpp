// The shipped program's heap, linked on its own: blocks of every size are
// distinct, aligned and whole, and given-back blocks are handed out again.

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

TEST(ShippedHeapTest, BlocksOfEverySizeAreDistinctAlignedAndWhole) {
  std::vector<Block> blocks;
  for (int round = 0; round < 40; ++round)
    for (size_t size : {size_t{1}, size_t{8}, size_t{15}, size_t{16}, size_t{17}, size_t{32}, size_t{100}, size_t{255},
                        size_t{256}, size_t{257}, size_t{4000}, size_t{70000}})
      blocks.push_back(Block{static_cast<unsigned char*>(heap_alloc(size)), size});
  for (size_t size : {size_t{1} << 20, (size_t{3} << 20) + 5})
    blocks.push_back(Block{static_cast<unsigned char*>(heap_alloc(size)), size});
  for (const Block& block : blocks) {
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data) % 8, 0u) << block.size;
  }
  expect_whole(blocks);
  // Give back every other block and ask again: the new blocks and the kept
  // ones still do not overlap.
  for (size_t i = 0; i < blocks.size(); i += 2) {
    heap_free(blocks[i].data, blocks[i].size);
    blocks[i].data = static_cast<unsigned char*>(heap_alloc(blocks[i].size));
    ASSERT_NE(blocks[i].data, nullptr);
  }
  expect_whole(blocks);
  for (const Block& block : blocks) heap_free(block.data, block.size);
}

#ifndef VERSIFAX_SYSTEM_HEAP
TEST(ShippedHeapTest, AGivenBackSmallBlockServesTheNextRequestOfItsClass) {
  void* first = heap_alloc(40);
  heap_free(first, 40);
  void* again = heap_alloc(33);  // 33 to 40 bytes share a class
  EXPECT_EQ(again, first);
  heap_free(again, 33);
}
#endif

}  // namespace
