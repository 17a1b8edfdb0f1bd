// Tracked memory: every block the program keeps is recorded, so that
// quit_program, the single way out of the program, can give back all of them.
#pragma once

#include <cstdint>

// One live block handed out by tracked_alloc.
struct TrackedBlock {
  TrackedBlock* next;   // the node recorded just before this one (older)
  void* block;          // the address handed out
  int64_t size;         // bytes requested
  TrackedBlock* newer;  // the node recorded just after this one, for unlinking
};

// The most recently recorded node, or null; the list runs newest to oldest.
extern TrackedBlock* tracked_blocks;

/// Returns a recorded block of `size` bytes. On failure (a size of 0 or less
/// included) prints `message` if given, "Couldnt allocate N bytes\n" and ends
/// the program through quit_program("Ran out of memory\n"); never returns null.
void* tracked_alloc(int64_t size, const char* message);

/// Returns a tracked array of `count` records of type T; ends the program
/// like tracked_alloc when it cannot be had.
template <typename T>
T* tracked_array(int64_t count, const char* message) {
  return static_cast<T*>(tracked_alloc(count * static_cast<int64_t>(sizeof(T)), message));
}

/// Gives back a block from tracked_alloc; an address that is not tracked ends
/// the program with "Tried to free non existant memory block\n". The search
/// starts beside the last block given back, so blocks given back in the order
/// they were made take constant time each.
void tracked_free(void* block);

/// Returns a tracked copy of `text`; ends the program if none can be had.
char* duplicate_string(const char* text);

/// Returns a tracked array of `capacity` records of `record_size` bytes that
/// holds the first `count` records of `records` (a tracked block, given back,
/// or null). For arrays that grow while the loader fills them.
void* regrow_tracked(void* records, int64_t record_size, int64_t count, int64_t capacity);

/// Prints `message` (if any), releases every tracked block newest first and
/// ends the process with exit status 1.
[[noreturn]] void quit_program(const char* message);
