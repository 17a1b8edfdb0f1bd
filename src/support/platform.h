// The heap: the only place where the library asks the system for memory. The
// library links platform.cpp; the tests and the fuzzer link a stand-in of
// their own.
#pragma once

#include <cstddef>

// A pool of the small blocks of one session. Sessions share no pool, so that
// two vocabularies can be loaded and used on two threads with no lock, and a
// vocabulary's memory goes back to the system when it is released.
struct HeapPool;

/// Returns a new, empty pool, or null when none can be had.
HeapPool* heap_open_pool();

/// Gives the pool's memory back. REQUIRES: every block taken from it is given back.
void heap_close_pool(HeapPool* pool);

/// Returns `size` bytes from `pool`, or from the C heap when `pool` is null;
/// null when they cannot be had. Thread-safe for distinct pools.
void* heap_alloc(HeapPool* pool, size_t size);

/// Gives a block of `size` bytes from heap_alloc back to the pool it came from.
void heap_free(HeapPool* pool, void* block, size_t size);
