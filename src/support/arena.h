// Arenas: memory for data that is built once and given back all together (a
// vocabulary, a composer's buffers, a load's scratch). Blocks come from the
// platform's heap and are handed out in order, with no record per request.
#pragma once

#include <cstddef>

struct ArenaBlock;

// An arena; empty when zero-initialised.
struct Arena {
  ArenaBlock* blocks = nullptr;  // every block, newest first
  char* next = nullptr;          // the free bytes of the block small requests are carved from
  char* end = nullptr;
};

// Requests are carved from blocks of this many bytes. A request that does not
// fit in what is left of the block gets a block of its own when it is more
// than a quarter of a block, else begins a new block: so at most a quarter of
// a block is ever left unused at its end.
constexpr size_t arena_block_size = size_t{64} << 10;

/// Returns `size` bytes aligned to 8, or null when the platform refuses a
/// block; the arena is unchanged then.
void* arena_alloc(Arena* arena, size_t size);

/// Gives every block back to the platform, newest first; the arena is then
/// empty and may be used again.
void arena_release(Arena* arena);
