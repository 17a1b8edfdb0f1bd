// The shipped program's platform: a heap of size classes over the C heap,
// POSIX standard streams with one output buffer, the system clock and the
// process end.

#include "support/platform.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

char output_buffer[1 << 16];
size_t output_length = 0;

char input_buffer[1 << 12];
size_t input_position = 0;
size_t input_length = 0;

void write_all(const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write: the output is lost, the run goes on
    data += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace

#ifdef VERSIFAX_SYSTEM_HEAP
// Sanitizer builds hand every block to the C heap, which they check.
void* heap_alloc(size_t size) { return std::malloc(size); }

void heap_free(void* block, size_t) { std::free(block); }
#else
// Small blocks are carved one after another out of large chunks, in classes of
// 8 bytes (the alignment of every record the program keeps): no header per
// block, and blocks made together lie together. A block given back goes on its
// class's free list for the next request of that class; chunks return to the
// system only when the process ends. Blocks of a
// megabyte and more are mapped on their own, aligned for huge pages, so that
// a large vocabulary costs few page faults. The rest come from the C heap.
namespace {

constexpr size_t kGranule = 8;
constexpr size_t kSmallLimit = 256;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kChunkSize = kHugePage;
constexpr size_t kMapThreshold = size_t{1} << 20;

struct FreeBlock {
  FreeBlock* next;
};

FreeBlock* free_lists[kSmallLimit / kGranule];
char* chunk_next = nullptr;
char* chunk_end = nullptr;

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

void* heap_alloc(size_t size) {
  if (size >= kMapThreshold) return map_block(size);
  if (size == 0 || size > kSmallLimit) return std::malloc(size);
  size_t c = class_of(size);
  if (FreeBlock* block = free_lists[c]) {
    free_lists[c] = block->next;
    return block;
  }
  size_t rounded = (c + 1) * kGranule;
  if (static_cast<size_t>(chunk_end - chunk_next) < rounded) {
    auto chunk = static_cast<char*>(map_block(kChunkSize));
    if (chunk == nullptr) return nullptr;
    chunk_next = chunk;
    chunk_end = chunk + kChunkSize;
  }
  void* block = chunk_next;
  chunk_next += rounded;
  return block;
}

void heap_free(void* block, size_t size) {
  if (block == nullptr) return;
  if (size >= kMapThreshold) {
    munmap(block, mapped_length(size));
  } else if (size == 0 || size > kSmallLimit) {
    std::free(block);
  } else {
    auto freed = static_cast<FreeBlock*>(block);
    size_t c = class_of(size);
    freed->next = free_lists[c];
    free_lists[c] = freed;
  }
}
#endif

void write_output(const char* data, size_t length) {
  if (length > sizeof output_buffer - output_length) {
    flush_output();
    if (length >= sizeof output_buffer) {
      write_all(data, length);
      return;
    }
  }
  std::memcpy(output_buffer + output_length, data, length);
  output_length += length;
}

void flush_output() {
  write_all(output_buffer, output_length);
  output_length = 0;
}

int read_input_byte() {
  if (input_position == input_length) {
    flush_output();
    ssize_t n;
    do n = read(STDIN_FILENO, input_buffer, sizeof input_buffer);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return -1;
    input_position = 0;
    input_length = static_cast<size_t>(n);
  }
  return static_cast<unsigned char>(input_buffer[input_position++]);
}

uint32_t clock_seconds() { return static_cast<uint32_t>(std::time(nullptr)); }

void end_process(int status) {
  flush_output();
  std::exit(status);
}
