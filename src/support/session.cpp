// Sessions: two arenas, and a text that grows on the platform's heap.

#include "support/session.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "support/messages.h"
#include "support/platform.h"

namespace {

// Writes `message` if given and "Couldnt allocate N bytes\n", and ends the
// call with "Ran out of memory\n".
[[noreturn]] void refuse_request(Session* session, int64_t size, const char* message) {
  // The flag and the text outlive end_call, which releases only the arenas, so whoever catches
  // SessionEnd can still read both.
  session->out_of_memory = true;
  if (message != nullptr) write_text(session, message);
  char number[24];
  std::snprintf(number, sizeof number, "%" PRId64, size);
  write_text(session, messages::couldnt_allocate);
  write_text(session, number);
  write_text(session, messages::bytes);
  end_call(session, messages::ran_out_of_memory);
}

// Grows the text to hold at least `capacity` bytes; false when it cannot.
bool grow_text(Session* session, int64_t capacity) {
  // Once a piece has been cut off, growth stays refused, so that no later message is joined on
  // after the gap.
  if (session->text_lost) return false;
  if (capacity <= session->text_capacity) return true;
  // Doubling keeps repeated small appends from copying the text each time: from 256, a need of 300
  // gives 512, while a need of 2,000 gives 2,000.
  capacity = std::max(capacity, 2 * session->text_capacity);
  auto grown = static_cast<char*>(platform_alloc(static_cast<size_t>(capacity)));
  if (grown == nullptr) return false;
  if (session->text != nullptr) {
    std::memcpy(grown, session->text, static_cast<size_t>(session->text_length));
    // The heap is told the old capacity, so this comes before text_capacity is updated.
    platform_free(session->text, static_cast<size_t>(session->text_capacity));
  }
  session->text = grown;
  session->text_capacity = capacity;
  return true;
}

// Handed-out texts carry their size in front of them, for versifax_free_text.
constexpr size_t handed_out_header = sizeof(size_t);

}  // namespace

void* allocate(Session* session, Arena* arena, int64_t size, const char* message) {
  // A size that is negative or too large for size_t takes the same path as a refusal by the heap;
  // a size of 0 still gets an address of its own from arena_alloc.
  void* block =
      size >= 0 && static_cast<uint64_t>(size) <= SIZE_MAX ? arena_alloc(arena, static_cast<size_t>(size)) : nullptr;
  // This throws through end_call, so callers never see null.
  if (block == nullptr) refuse_request(session, size, message);
  return block;
}

char* copy_text(Session* session, Arena* arena, const char* text, size_t length, const char* message) {
  auto copy = static_cast<char*>(allocate(session, arena, static_cast<int64_t>(length) + 1, message));
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

void release_session(Session* session) {
  arena_release(&session->arena);
  arena_release(&session->scratch);
}

void end_call(Session* session, const char* message) {
  // Written before the release, so message may itself lie in one of the session's arenas.
  if (message != nullptr) write_text(session, message);
  release_session(session);
  throw SessionEnd{};
}

void write_bytes(Session* session, const char* data, size_t length) {
  auto wanted = static_cast<int64_t>(length);
  if (session->text_length + wanted > session->text_capacity &&
      !grow_text(session, std::max<int64_t>(session->text_length + wanted, 256))) {
    // Fills the room that is left: with 250 of 256 bytes used, a 20-byte text keeps its first 6.
    // If the very first block is refused, the capacity is 0 and nothing is copied.
    wanted = session->text_capacity - session->text_length;
    session->text_lost = true;
  }
  if (wanted > 0) std::memcpy(session->text + session->text_length, data, static_cast<size_t>(wanted));
  session->text_length += wanted;
}

void write_text(Session* session, const char* text) { write_bytes(session, text, std::strlen(text)); }

void reserve_text(Session* session, int64_t length) {
  // Fails too when text was lost earlier, even if the capacity would do.
  if (!grow_text(session, session->text_length + length)) refuse_request(session, length, nullptr);
}

void release_text(Session* session) {
  if (session->text != nullptr) platform_free(session->text, static_cast<size_t>(session->text_capacity));
  session->text = nullptr;
  session->text_length = session->text_capacity = 0;
}

char* hand_out(const char* data, size_t length) {
  // The stored size counts the header and the NUL: with an 8-byte size_t, 5 bytes of text make 14.
  size_t size = handed_out_header + length + 1;
  auto block = static_cast<char*>(platform_alloc(size));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  char* text = block + handed_out_header;
  if (length > 0) std::memcpy(text, data, length);
  text[length] = '\0';
  return text;
}

void free_handed_out(char* text) {
  if (text == nullptr) return;
  // Works only for the exact address hand_out returned, since the size is read from just in front
  // of it.
  char* block = text - handed_out_header;
  size_t size;
  std::memcpy(&size, block, sizeof size);
  platform_free(block, size);
}
