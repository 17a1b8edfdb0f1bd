// The platform seams for in-process tests.

#include "support/test_platform.h"

#include <cstdlib>
#include <unordered_map>

#include "support/console.h"
#include "support/platform.h"

std::string captured_output;
std::vector<FreedBlock> freed_blocks;

namespace {

std::string input;
size_t input_position = 0;
int64_t requests = 0;
int64_t failing_request = 0;
int64_t misuse = 0;
int64_t open_pools = 0;
std::unordered_map<const void*, size_t> live_blocks;  // address to size

}  // namespace

void reset_test_platform(std::string_view text) {
  captured_output.clear();
  freed_blocks.clear();
  input.assign(text);
  input_position = 0;
  requests = 0;
  failing_request = 0;
  misuse = 0;
}

void fail_heap_request_at(int64_t k) { failing_request = k == 0 ? 0 : requests + k; }

int64_t heap_request_count() { return requests; }

int64_t heap_blocks_outstanding() { return static_cast<int64_t>(live_blocks.size()) + open_pools; }

int64_t heap_misuse_count() { return misuse; }

// Pools are counted, not kept: every block comes from the C heap.
struct HeapPool {};

HeapPool* heap_open_pool() {
  if (++requests == failing_request) return nullptr;
  ++open_pools;
  return new HeapPool;
}

void heap_close_pool(HeapPool* pool) {
  if (pool == nullptr) return;
  --open_pools;
  delete pool;
}

void* heap_alloc(HeapPool*, size_t size) {
  if (++requests == failing_request) return nullptr;
  void* block = std::malloc(size);
  if (block != nullptr) live_blocks.emplace(block, size);
  return block;
}

void heap_free(HeapPool*, void* block, size_t size) {
  auto live = live_blocks.find(block);
  if (live == live_blocks.end() || live->second != size) {
    ++misuse;
    return;
  }
  live_blocks.erase(live);
  freed_blocks.push_back(FreedBlock{block});
  std::free(block);
}

void write_output(const char* data, size_t length) { captured_output.append(data, length); }

void flush_output() {}

int read_input_byte() {
  if (input_position == input.size()) return -1;
  return static_cast<unsigned char>(input[input_position++]);
}

uint32_t clock_seconds() { return 12345; }

void end_process(int status) { throw ProgramEnd{status}; }
