// Support: the tracked allocator, the single way out of the program, and the
// platform seams (heap, standard input and output, clock, process end).
#pragma once

#include <cstddef>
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

/// Gives back a block from tracked_alloc; an address that is not tracked ends
/// the program with "Tried to free non existant memory block\n". The search
/// starts beside the last block given back, so blocks given back in the order
/// they were made take constant time each.
void tracked_free(void* block);

/// Prints `message` (if any), releases every tracked block newest first and
/// ends the process with exit status 1.
[[noreturn]] void quit_program(const char* message);

/// Writes a NUL-terminated text to standard output, unformatted.
void write_text(const char* text);

// Platform seams: the only places that touch the heap, the standard streams,
// the clock and the process end. A test build links its own versions.

/// Returns `size` bytes from the heap, or null when they cannot be had.
void* heap_alloc(size_t size);
/// Gives a block of `size` bytes from heap_alloc back to the heap.
void heap_free(void* block, size_t size);
/// Appends bytes to the output buffer, writing it out when it fills.
void write_output(const char* data, size_t length);
/// Writes out everything buffered for standard output.
void flush_output();
/// Returns the next byte of standard input, or -1 at its end or on error;
/// flushes standard output first whenever it has to wait for input.
int read_input_byte();
/// Returns the current calendar time in whole seconds, cut to 32 bits.
uint32_t clock_seconds();
/// Flushes standard output and ends the process with `status`.
[[noreturn]] void end_process(int status);
