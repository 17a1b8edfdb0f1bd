// Tracked memory: every block the program keeps is recorded in a list, newest
// first, and indexed by address so that it can be given back in constant time.

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "support/support.h"

TrackedBlock* tracked_blocks = nullptr;

namespace {

// Open-addressing table (linear probing) from a block's address to its node.
TrackedBlock** index_slots = nullptr;
size_t index_capacity = 0;  // zero or a power of two
int index_shift = 0;        // log2(index_capacity)
size_t index_used = 0;

// Blocks that the heap hands out one after another lie close together, so
// their slots do too; the high bits are folded in to spread distant regions.
size_t slot_of(const void* block) {
  uintptr_t a = reinterpret_cast<uintptr_t>(block) >> 4;
  return static_cast<size_t>(a ^ (a >> index_shift)) & (index_capacity - 1);
}

void index_place(TrackedBlock* node) {
  size_t i = slot_of(node->block);
  while (index_slots[i] != nullptr) i = (i + 1) & (index_capacity - 1);
  index_slots[i] = node;
}

// Keeps the table at most half full; false when it cannot grow.
bool index_reserve_one() {
  if (2 * (index_used + 1) <= index_capacity) return true;
  size_t old_capacity = index_capacity;
  TrackedBlock** old_slots = index_slots;
  size_t capacity = old_capacity == 0 ? 64 : 2 * old_capacity;
  auto slots = static_cast<TrackedBlock**>(heap_alloc(capacity * sizeof(TrackedBlock*)));
  if (slots == nullptr) return false;
  std::memset(slots, 0, capacity * sizeof *slots);
  index_slots = slots;
  index_capacity = capacity;
  index_shift = __builtin_ctzll(capacity);
  for (size_t i = 0; i < old_capacity; ++i)
    if (old_slots[i] != nullptr) index_place(old_slots[i]);
  heap_free(old_slots);
  return true;
}

// Returns the slot holding `block`, or index_capacity when it is not tracked.
size_t index_find(const void* block) {
  if (index_capacity == 0) return 0;
  size_t i = slot_of(block);
  while (index_slots[i] != nullptr) {
    if (index_slots[i]->block == block) return i;
    i = (i + 1) & (index_capacity - 1);
  }
  return index_capacity;
}

// Empties slot `hole` and shifts later members of its probe run back into it.
void index_remove(size_t hole) {
  size_t mask = index_capacity - 1;
  index_slots[hole] = nullptr;
  for (size_t i = (hole + 1) & mask; index_slots[i] != nullptr; i = (i + 1) & mask) {
    size_t home = slot_of(index_slots[i]->block);
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      index_slots[hole] = index_slots[i];
      index_slots[i] = nullptr;
      hole = i;
    }
  }
  --index_used;
  if (index_used == 0) {
    heap_free(index_slots);
    index_slots = nullptr;
    index_capacity = 0;
  }
}

}  // namespace

void write_text(const char* text) { write_output(text, std::strlen(text)); }

void* tracked_alloc(int64_t size, const char* message) {
  void* block = nullptr;
  TrackedBlock* node = nullptr;
  if (size > 0 && static_cast<uint64_t>(size) <= SIZE_MAX) block = heap_alloc(static_cast<size_t>(size));
  if (block != nullptr) node = static_cast<TrackedBlock*>(heap_alloc(sizeof(TrackedBlock)));
  if (node != nullptr && index_reserve_one()) {
    node->block = block;
    node->size = size;
    node->next = tracked_blocks;
    node->newer = nullptr;
    if (tracked_blocks != nullptr) tracked_blocks->newer = node;
    tracked_blocks = node;
    index_place(node);
    ++index_used;
    return block;
  }
  heap_free(node);
  heap_free(block);
  if (message != nullptr) write_text(message);
  char line[64];
  std::snprintf(line, sizeof line, "Couldnt allocate %" PRId64 " bytes\n", size);
  write_text(line);
  quit_program("Ran out of memory\n");
}

void tracked_free(void* block) {
  size_t slot = index_find(block);
  if (slot == index_capacity) quit_program("Tried to free non existant memory block\n");
  TrackedBlock* node = index_slots[slot];
  index_remove(slot);
  if (node->newer != nullptr)
    node->newer->next = node->next;
  else
    tracked_blocks = node->next;
  if (node->next != nullptr) node->next->newer = node->newer;
  heap_free(node->block);
  heap_free(node);
}

void quit_program(const char* message) {
  if (message != nullptr) write_text(message);
  // Releasing the whole list newest first needs no lookups: drop the index at once.
  while (tracked_blocks != nullptr) {
    TrackedBlock* node = tracked_blocks;
    tracked_blocks = node->next;
    heap_free(node->block);
    heap_free(node);
  }
  heap_free(index_slots);
  index_slots = nullptr;
  index_capacity = 0;
  index_used = 0;
  end_process(1);
}
