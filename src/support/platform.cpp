// The shipped heap: for each pool, small blocks in size classes carved out of
// chunks of its own; larger blocks from the C heap or mapped on their own.

#include "support/platform.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef VERSIFAX_SYSTEM_HEAP
// Sanitizer builds hand every block to the C heap, which they check.
struct HeapPool {};

HeapPool* heap_open_pool() {
  void* pool = std::malloc(sizeof(HeapPool));
  return pool != nullptr ? new (pool) HeapPool : nullptr;
}

void heap_close_pool(HeapPool* pool) { std::free(pool); }

void* heap_alloc(HeapPool*, size_t size) { return std::malloc(size); }

void heap_free(HeapPool*, void* block, size_t) { std::free(block); }
#else
// Small blocks are carved one after another out of large chunks, in classes of
// 8 bytes (the alignment of every record the program keeps): no header per
// block, and blocks made together lie together. A block given back goes on its
// class's free list for the next request of that class; the chunks return to
// the system when the pool is closed. Blocks of a megabyte and more are
// mapped on their own, aligned for huge pages, so that a large vocabulary
// costs few page faults. The rest come from the C heap.
namespace {

constexpr size_t kGranule = 8;
constexpr size_t kSmallLimit = 256;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kChunkSize = kHugePage;
constexpr size_t kMapThreshold = size_t{1} << 20;

struct FreeBlock {
  FreeBlock* next;
};

// The first bytes of every chunk: the chunk made before it.
struct ChunkHeader {
  ChunkHeader* older;
};

size_t class_of(size_t size) { return (size - 1) / kGranule; }

size_t mapped_length(size_t size) { return (size + kHugePage - 1) & ~(kHugePage - 1); }

// Maps whole huge pages for `size` bytes at a huge-page boundary, or null.
void* map_block(size_t size) {
  if (size > SIZE_MAX - 2 * kHugePage) return nullptr;
  size_t length = mapped_length(size);
  void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  if (uintptr_t tail = start + length + kHugePage - (aligned + length))
    munmap(reinterpret_cast<void*>(aligned + length), tail);
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

struct HeapPool {
  FreeBlock* free_lists[kSmallLimit / kGranule] = {};
  char* chunk_next = nullptr;
  char* chunk_end = nullptr;
  ChunkHeader* newest_chunk = nullptr;
};

HeapPool* heap_open_pool() {
  void* pool = std::malloc(sizeof(HeapPool));
  return pool != nullptr ? new (pool) HeapPool : nullptr;
}

void heap_close_pool(HeapPool* pool) {
  if (pool == nullptr) return;
  for (ChunkHeader* chunk = pool->newest_chunk; chunk != nullptr;) {
    ChunkHeader* older = chunk->older;
    munmap(chunk, kChunkSize);
    chunk = older;
  }
  std::free(pool);
}

void* heap_alloc(HeapPool* pool, size_t size) {
  if (size >= kMapThreshold) return map_block(size);
  if (pool == nullptr || size == 0 || size > kSmallLimit) return std::malloc(size);
  size_t c = class_of(size);
  if (FreeBlock* block = pool->free_lists[c]) {
    pool->free_lists[c] = block->next;
    return block;
  }
  size_t rounded = (c + 1) * kGranule;
  if (static_cast<size_t>(pool->chunk_end - pool->chunk_next) < rounded) {
    auto chunk = static_cast<char*>(map_block(kChunkSize));
    if (chunk == nullptr) return nullptr;
    auto header = reinterpret_cast<ChunkHeader*>(chunk);
    header->older = pool->newest_chunk;
    pool->newest_chunk = header;
    pool->chunk_next = chunk + kGranule;
    pool->chunk_end = chunk + kChunkSize;
  }
  void* block = pool->chunk_next;
  pool->chunk_next += rounded;
  return block;
}

void heap_free(HeapPool* pool, void* block, size_t size) {
  if (block == nullptr) return;
  if (size >= kMapThreshold) {
    munmap(block, mapped_length(size));
  } else if (pool == nullptr || size == 0 || size > kSmallLimit) {
    std::free(block);
  } else {
    auto freed = static_cast<FreeBlock*>(block);
    size_t c = class_of(size);
    freed->next = pool->free_lists[c];
    pool->free_lists[c] = freed;
  }
}
#endif
