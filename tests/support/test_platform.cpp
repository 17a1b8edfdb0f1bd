// The platform seams for in-process tests.

#include "support/test_platform.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "support/console.h"
#include "support/platform.h"

std::string captured_output;
std::string captured_errors;

namespace {

std::string input;
size_t input_position = 0;
int64_t requests = 0;
// Compared with the running count, whose first request is 1, so 0 refuses none.
int64_t failing_request = 0;
int64_t misuse = 0;
std::unordered_map<const void*, size_t> live_blocks;  // address to size
// The heap serves the tests that compose on several threads at once.
std::mutex heap_lock;

}  // namespace

// The map of live blocks is left as it is: a block taken before a reset still counts as
// outstanding and can be given back after it.
void reset_test_platform(std::string_view text) {
  captured_output.clear();
  captured_errors.clear();
  input.assign(text);
  input_position = 0;
  requests = 0;
  failing_request = 0;
  misuse = 0;
}

// Turns a distance into a request number: after 5 requests, k = 1 arms request 6.
void fail_heap_request_at(int64_t k) { failing_request = k == 0 ? 0 : requests + k; }

int64_t heap_request_count() { return requests; }

int64_t heap_blocks_outstanding() { return static_cast<int64_t>(live_blocks.size()); }

int64_t heap_misuse_count() { return misuse; }

void* platform_alloc(size_t size) {
  std::lock_guard<std::mutex> guard(heap_lock);
  // A refused request is counted too, so the number is passed and later requests reach malloc.
  if (++requests == failing_request) return nullptr;
  void* block = std::malloc(size);
  if (block != nullptr) live_blocks.emplace(block, size);
  return block;
}

void platform_free(void* block, size_t size) {
  std::lock_guard<std::mutex> guard(heap_lock);
  auto live = live_blocks.find(block);
  // A block with the wrong size is not freed and stays in the map, so it also shows as
  // outstanding.
  if (live == live_blocks.end() || live->second != size) {
    ++misuse;
    return;
  }
  live_blocks.erase(live);
  std::free(block);
}

void print_bytes(const char* data, size_t length) { captured_output.append(data, length); }

void flush_output() {}

void print_error(const char* text) { captured_errors += text; }

int read_input_byte() {
  if (input_position == input.size()) return -1;
  // The cast keeps byte 0xFF at 255, apart from the -1 that marks the end.
  return static_cast<unsigned char>(input[input_position++]);
}

uint32_t clock_seconds() { return 12345; }

void end_process(int status) { throw ProgramEnd{status}; }
