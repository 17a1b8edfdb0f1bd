// Sessions: the memory of one vocabulary or of one call of the library, and
// the text the call writes for its caller (a fault's messages, the report of
// -C). end_call, the single way out of a call, gives back the session's
// memory and throws SessionEnd, which the library call that began the
// session catches; "ends the call" below means that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/arena.h"

// One vocabulary, or one call. Sessions share nothing.
struct Session {
  Arena arena;           // what the call keeps: a vocabulary's records, a composer's buffers
  Arena scratch;         // what it needs only while it runs, such as the loader's copy of the file
  char* text = nullptr;  // what the session has written, from the platform's heap
  int64_t text_length = 0;
  int64_t text_capacity = 0;
  bool text_lost = false;      // the text could not grow: what it holds is cut short
  bool out_of_memory = false;  // the call ended for memory that could not be had
};

// Thrown by end_call; the call that began the session catches it.
struct SessionEnd {};

/// Returns `size` bytes from `arena`, one of the session's. When they cannot
/// be had, writes `message` (if given) and "Couldnt allocate N bytes\n", and
/// ends the call with "Ran out of memory\n".
void* allocate(Session* session, Arena* arena, int64_t size, const char* message);

/// Returns an array of `count` records of type T from `arena`; ends the call
/// like allocate when it cannot be had.
template <typename T>
T* allocate_array(Session* session, Arena* arena, int64_t count, const char* message) {
  return static_cast<T*>(allocate(session, arena, count * static_cast<int64_t>(sizeof(T)), message));
}

/// Returns an array of `capacity` records from `arena` that holds the first
/// `count` records of `items` (or nothing, for null): for arrays that grow
/// while they are filled. Ends the call when it cannot be had.
template <typename T>
T* grow_array(Session* session, Arena* arena, const T* items, int64_t count, int64_t capacity) {
  T* grown = allocate_array<T>(session, arena, capacity, nullptr);
  if (count > 0) std::memcpy(static_cast<void*>(grown), items, static_cast<size_t>(count) * sizeof(T));
  return grown;
}

/// Returns a NUL-terminated copy of `length` bytes at `text` from `arena`;
/// ends the call when it cannot be had.
char* copy_text(Session* session, Arena* arena, const char* text, size_t length, const char* message = nullptr);

/// Gives back the memory of both arenas; the text stays, for release_text.
void release_session(Session* session);

/// Writes `message` (if given), gives back the session's memory and ends the
/// call.
[[noreturn]] void end_call(Session* session, const char* message);

/// Appends `length` bytes to the session's text; what does not fit when the
/// text cannot grow is lost, and text_lost set.
void write_bytes(Session* session, const char* data, size_t length);

/// Appends a NUL-terminated text to the session's text.
void write_text(Session* session, const char* text);

/// Makes room in the session's text for `length` more bytes at once, so that
/// a report is written whole or not at all; ends the call like allocate
/// when the room cannot be had.
void reserve_text(Session* session, int64_t length);

/// Gives back the session's text.
void release_text(Session* session);

/// Returns a NUL-terminated copy of `length` bytes from the platform's heap,
/// for the caller of the library; null when it cannot be had.
char* hand_out(const char* data, size_t length);

/// Gives back a text from hand_out.
void free_handed_out(char* text);
