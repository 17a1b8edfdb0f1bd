// The shipped heap: the C heap.

#include "support/platform.h"

#include <cstdlib>

void* platform_alloc(size_t size) { return std::malloc(size); }

void platform_free(void* block, size_t) { std::free(block); }
