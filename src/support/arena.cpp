// Arenas. Under AddressSanitizer the bytes of a block that are not handed
// out are poisoned, and each request is followed by a poisoned gap, so that a
// read or write past any request is reported as it would be for malloc.

#include "support/arena.h"

#include <cstdint>

#include "support/platform.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VERSIFAX_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VERSIFAX_ASAN 1
#endif

#ifdef VERSIFAX_ASAN
#include <sanitizer/asan_interface.h>
#endif

// The start of every block: the block made before it, and its size.
struct ArenaBlock {
  ArenaBlock* older;
  size_t size;
};

namespace {

#ifdef VERSIFAX_ASAN
constexpr size_t gap = 8;
void poison(const void* start, size_t size) { ASAN_POISON_MEMORY_REGION(start, size); }
void unpoison(const void* start, size_t size) { ASAN_UNPOISON_MEMORY_REGION(start, size); }
#else
constexpr size_t gap = 0;
void poison(const void*, size_t) {}
void unpoison(const void*, size_t) {}
#endif

constexpr size_t alignment = 8;

size_t round_up(size_t size) { return (size + alignment - 1) & ~(alignment - 1); }

// Returns the bytes of a new block of `size` bytes in all, header included,
// put at the head of the arena's list; null when the platform refuses it.
char* add_block(Arena* arena, size_t size) {
  auto block = static_cast<ArenaBlock*>(platform_alloc(size));
  if (block == nullptr) return nullptr;
  *block = ArenaBlock{arena->blocks, size};
  arena->blocks = block;
  char* data = reinterpret_cast<char*>(block + 1);
  poison(data, size - sizeof(ArenaBlock));
  return data;
}

}  // namespace

void* arena_alloc(Arena* arena, size_t size) {
  size_t needed = round_up((size > 0 ? size : 1) + gap);  // even no bytes are a place of their own
  if (needed < size || needed > SIZE_MAX - sizeof(ArenaBlock)) return nullptr;  // a size near SIZE_MAX
  char* data;
  if (needed <= static_cast<size_t>(arena->end - arena->next)) {
    data = arena->next;
    arena->next += needed;
  } else if (size > arena_block_size / 4) {
    data = add_block(arena, sizeof(ArenaBlock) + needed);
  } else {
    data = add_block(arena, arena_block_size);
    if (data != nullptr) {
      arena->next = data + needed;
      arena->end = data + arena_block_size - sizeof(ArenaBlock);
    }
  }
  if (data != nullptr) unpoison(data, size);
  return data;
}

void arena_release(Arena* arena) {
  for (ArenaBlock* block = arena->blocks; block != nullptr;) {
    ArenaBlock* older = block->older;
    unpoison(block, block->size);
    platform_free(block, block->size);
    block = older;
  }
  *arena = Arena{};
}
