// The heap: the only place where the library asks the system for memory. The
// library links platform.cpp; the tests and the fuzzer link a stand-in of
// their own, which can refuse any request.
#pragma once

#include <cstddef>

/// Returns `size` bytes (size > 0), aligned for any record, or null when the
/// system has none to give. Thread-safe.
void* platform_alloc(size_t size);

/// Gives back a block of `size` bytes from platform_alloc.
void platform_free(void* block, size_t size);
