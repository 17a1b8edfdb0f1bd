// Tracked memory: every block the program keeps is recorded in a doubly linked
// list, newest first, so that any node can be unlinked in constant time.

#include "support/tracked.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "support/messages.h"
#include "support/platform.h"

TrackedBlock* tracked_blocks = nullptr;

namespace {

// A neighbour of the node that the last search found. Blocks tend to be given
// back in the order they were made, so the next search starts beside it.
TrackedBlock* finger = nullptr;

// Tries the newest node, then searches outward from the finger (or from the
// newest node) in both directions at once; returns null when `block` is not
// in the list.
TrackedBlock* find_node(const void* block) {
  if (tracked_blocks != nullptr && tracked_blocks->block == block) return tracked_blocks;
  TrackedBlock* newer = finger != nullptr ? finger : tracked_blocks;
  TrackedBlock* older = newer != nullptr ? newer->next : nullptr;
  while (newer != nullptr || older != nullptr) {
    if (newer != nullptr) {
      if (newer->block == block) return newer;
      newer = newer->newer;
    }
    if (older != nullptr) {
      if (older->block == block) return older;
      older = older->next;
    }
  }
  return nullptr;
}

}  // namespace

void* tracked_alloc(int64_t size, const char* message) {
  void* block = nullptr;
  TrackedBlock* node = nullptr;
  if (size > 0 && static_cast<uint64_t>(size) <= SIZE_MAX) block = heap_alloc(static_cast<size_t>(size));
  if (block != nullptr) node = static_cast<TrackedBlock*>(heap_alloc(sizeof(TrackedBlock)));
  if (node != nullptr) {
    node->block = block;
    node->size = size;
    node->next = tracked_blocks;
    node->newer = nullptr;
    if (tracked_blocks != nullptr) tracked_blocks->newer = node;
    tracked_blocks = node;
    return block;
  }
  if (block != nullptr) heap_free(block, static_cast<size_t>(size));
  if (message != nullptr) write_text(message);
  char number[24];
  std::snprintf(number, sizeof number, "%" PRId64, size);
  write_text(messages::couldnt_allocate);
  write_text(number);
  write_text(messages::bytes);
  quit_program(messages::ran_out_of_memory);
}

void tracked_free(void* block) {
  TrackedBlock* node = find_node(block);
  if (node == nullptr) quit_program(messages::tried_to_free_non_existant_memory_block);
  finger = node->newer != nullptr ? node->newer : node->next;
  if (node->newer != nullptr)
    node->newer->next = node->next;
  else
    tracked_blocks = node->next;
  if (node->next != nullptr) node->next->newer = node->newer;
  heap_free(node->block, static_cast<size_t>(node->size));
  heap_free(node, sizeof(TrackedBlock));
}

char* duplicate_string(const char* text) {
  size_t length = std::strlen(text);
  auto copy = static_cast<char*>(tracked_alloc(static_cast<int64_t>(length) + 1, nullptr));
  std::memcpy(copy, text, length + 1);
  return copy;
}

void* regrow_tracked(void* records, int64_t record_size, int64_t count, int64_t capacity) {
  void* grown = tracked_alloc(capacity * record_size, nullptr);
  if (records != nullptr) {
    std::memcpy(grown, records, static_cast<size_t>(count * record_size));
    tracked_free(records);
  }
  return grown;
}

void quit_program(const char* message) {
  if (message != nullptr) write_text(message);
  // The head is always the first node a search from the head finds, so the
  // list is released newest first without a search.
  finger = nullptr;
  while (tracked_blocks != nullptr) {
    TrackedBlock* node = tracked_blocks;
    tracked_blocks = node->next;
    heap_free(node->block, static_cast<size_t>(node->size));
    heap_free(node, sizeof(TrackedBlock));
  }
  end_process(1);
}
