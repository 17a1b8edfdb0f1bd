// Tracked memory and sessions. Every block the library keeps is recorded in
// the session it was made for, so that quit_program, the single way out of a
// session's call, can give back all of them; and what a call has to say (a
// fault's messages, the report of -C) is written into its session's text.
#pragma once

#include <cstddef>
#include <cstdint>

struct HeapPool;

// One live block handed out by tracked_alloc.
struct TrackedBlock {
  TrackedBlock* next;   // the node recorded just before this one (older)
  void* block;          // the address handed out
  int64_t size;         // bytes requested
  TrackedBlock* newer;  // the node recorded just after this one, for unlinking
};

// The blocks of one vocabulary, or of one call, and the text written for
// whoever began it. A loaded vocabulary keeps the session that loaded it, and
// its blocks go with it; sessions share nothing.
struct Session {
  TrackedBlock* tracked_blocks = nullptr;  // the newest node, or null; the list runs newest to oldest
  TrackedBlock* finger = nullptr;          // a neighbour of the node the last search found
  HeapPool* pool = nullptr;                // where the blocks come from; null for the C heap
  char* text = nullptr;                    // what the session has written, from the C heap
  int64_t text_length = 0;
  int64_t text_capacity = 0;
  bool text_lost = false;      // the text could not grow: what it holds is cut short
  bool out_of_memory = false;  // the call ended for a block of one byte or more that could not be had
};

// Thrown by quit_program; the call that began the session catches it.
struct SessionEnd {};

/// Begins `session`: its blocks come from a pool of its own when `pooled`
/// (for a vocabulary: many small blocks, given back together), else from the
/// C heap (for a call's few buffers). Returns false when no pool can be had.
bool begin_session(Session* session, bool pooled);

/// Gives back every tracked block of the session, newest first, and its
/// pool. Its text stays, for release_text.
void release_session(Session* session);

/// Gives back the session's text.
void release_text(Session* session);

/// Appends `length` bytes to the session's text.
void write_bytes(Session* session, const char* data, size_t length);

/// Appends a NUL-terminated text to the session's text.
void write_text(Session* session, const char* text);

/// Makes room in the session's text for `length` more bytes at once, so that
/// a report is written whole or not at all; ends the call like tracked_alloc
/// when the room cannot be had.
void reserve_text(Session* session, int64_t length);

/// Returns a NUL-terminated copy of `length` bytes from the C heap, which the
/// session does not track, for the caller of the library; null when it
/// cannot be had.
char* hand_out(const char* data, size_t length);

/// Gives back a text from hand_out.
void free_handed_out(char* text);

/// Writes `message` if given and "Couldnt allocate N bytes\n" for a request
/// of `size` bytes that could not be had, and ends the call through
/// quit_program("Ran out of memory\n").
[[noreturn]] void refuse_request(Session* session, int64_t size, const char* message);

/// Returns a block of `size` bytes recorded in the session. On failure (a size
/// of 0 or less included) ends the call through refuse_request; never returns
/// null.
void* tracked_alloc(Session* session, int64_t size, const char* message);

/// Returns a tracked array of `count` records of type T; ends the call like
/// tracked_alloc when it cannot be had.
template <typename T>
T* tracked_array(Session* session, int64_t count, const char* message) {
  return static_cast<T*>(tracked_alloc(session, count * static_cast<int64_t>(sizeof(T)), message));
}

/// Gives back a block from tracked_alloc; an address that the session does not
/// track ends the call with "Tried to free non existant memory block\n". The
/// search starts beside the last block given back, so blocks given back in
/// the order they were made take constant time each.
void tracked_free(Session* session, void* block);

/// Returns a tracked copy of `text`; ends the call if none can be had.
char* duplicate_string(Session* session, const char* text);

/// Returns a tracked array of `capacity` records of `record_size` bytes that
/// holds the first `count` records of `records` (a tracked block, given back,
/// or null). For arrays that grow while the loader fills them.
void* regrow_tracked(Session* session, void* records, int64_t record_size, int64_t count, int64_t capacity);

/// Writes `message` (if any), gives back every tracked block of the session
/// (release_session) and ends the call by throwing SessionEnd.
[[noreturn]] void quit_program(Session* session, const char* message);
