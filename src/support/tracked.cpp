// Tracked memory: every block a session keeps is recorded in a doubly linked
// list, newest first, so that any node can be unlinked in constant time.

#include "support/tracked.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "support/messages.h"
#include "support/platform.h"

namespace {

// Tries the newest node, then searches outward from the finger (or from the
// newest node) in both directions at once; returns null when `block` is not
// in the list.
TrackedBlock* find_node(const Session* session, const void* block) {
  TrackedBlock* newest = session->tracked_blocks;
  if (newest != nullptr && newest->block == block) return newest;
  TrackedBlock* newer = session->finger != nullptr ? session->finger : newest;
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

// Grows the text to hold at least `capacity` bytes; false when it cannot.
bool grow_text(Session* session, int64_t capacity) {
  if (session->text_lost) return false;
  if (capacity <= session->text_capacity) return true;
  capacity = std::max(capacity, 2 * session->text_capacity);
  auto grown = static_cast<char*>(heap_alloc(nullptr, static_cast<size_t>(capacity)));
  if (grown == nullptr) return false;
  if (session->text != nullptr) {
    std::memcpy(grown, session->text, static_cast<size_t>(session->text_length));
    heap_free(nullptr, session->text, static_cast<size_t>(session->text_capacity));
  }
  session->text = grown;
  session->text_capacity = capacity;
  return true;
}

// Handed-out texts carry their size in front of them, for versifax_free_text.
constexpr size_t handed_out_header = sizeof(size_t);

}  // namespace

bool begin_session(Session* session, bool pooled) {
  *session = Session{};
  if (!pooled) return true;
  session->pool = heap_open_pool();
  return session->pool != nullptr;
}

void release_session(Session* session) {
  // The head is always the first node a search from the head finds, so the
  // list is released newest first without a search.
  session->finger = nullptr;
  while (session->tracked_blocks != nullptr) {
    TrackedBlock* node = session->tracked_blocks;
    session->tracked_blocks = node->next;
    heap_free(session->pool, node->block, static_cast<size_t>(node->size));
    heap_free(session->pool, node, sizeof(TrackedBlock));
  }
  heap_close_pool(session->pool);
  session->pool = nullptr;
}

void release_text(Session* session) {
  if (session->text != nullptr) heap_free(nullptr, session->text, static_cast<size_t>(session->text_capacity));
  session->text = nullptr;
  session->text_length = session->text_capacity = 0;
}

void write_bytes(Session* session, const char* data, size_t length) {
  auto wanted = static_cast<int64_t>(length);
  if (session->text_length + wanted > session->text_capacity &&
      !grow_text(session, std::max<int64_t>(session->text_length + wanted, 256))) {
    // What does not fit is lost; the rest of the call's text is kept.
    wanted = session->text_capacity - session->text_length;
    session->text_lost = true;
  }
  if (wanted > 0) std::memcpy(session->text + session->text_length, data, static_cast<size_t>(wanted));
  session->text_length += wanted;
}

void write_text(Session* session, const char* text) { write_bytes(session, text, std::strlen(text)); }

void reserve_text(Session* session, int64_t length) {
  if (!grow_text(session, session->text_length + length)) refuse_request(session, length, nullptr);
}

char* hand_out(const char* data, size_t length) {
  auto block = static_cast<char*>(heap_alloc(nullptr, handed_out_header + length + 1));
  if (block == nullptr) return nullptr;
  size_t size = handed_out_header + length + 1;
  std::memcpy(block, &size, sizeof size);
  char* text = block + handed_out_header;
  if (length > 0) std::memcpy(text, data, length);
  text[length] = '\0';
  return text;
}

void free_handed_out(char* text) {
  if (text == nullptr) return;
  char* block = text - handed_out_header;
  size_t size;
  std::memcpy(&size, block, sizeof size);
  heap_free(nullptr, block, size);
}

void refuse_request(Session* session, int64_t size, const char* message) {
  // A request for no bytes comes from a file with nothing to count (no types,
  // an empty quality group): a fault of the file, not of the heap.
  session->out_of_memory = size > 0;
  if (message != nullptr) write_text(session, message);
  char number[24];
  std::snprintf(number, sizeof number, "%" PRId64, size);
  write_text(session, messages::couldnt_allocate);
  write_text(session, number);
  write_text(session, messages::bytes);
  quit_program(session, messages::ran_out_of_memory);
}

void* tracked_alloc(Session* session, int64_t size, const char* message) {
  void* block = nullptr;
  TrackedBlock* node = nullptr;
  if (size > 0 && static_cast<uint64_t>(size) <= SIZE_MAX) block = heap_alloc(session->pool, static_cast<size_t>(size));
  if (block != nullptr) node = static_cast<TrackedBlock*>(heap_alloc(session->pool, sizeof(TrackedBlock)));
  if (node != nullptr) {
    node->block = block;
    node->size = size;
    node->next = session->tracked_blocks;
    node->newer = nullptr;
    if (session->tracked_blocks != nullptr) session->tracked_blocks->newer = node;
    session->tracked_blocks = node;
    return block;
  }
  if (block != nullptr) heap_free(session->pool, block, static_cast<size_t>(size));
  refuse_request(session, size, message);
}

void tracked_free(Session* session, void* block) {
  TrackedBlock* node = find_node(session, block);
  if (node == nullptr) quit_program(session, messages::tried_to_free_non_existant_memory_block);
  session->finger = node->newer != nullptr ? node->newer : node->next;
  if (node->newer != nullptr)
    node->newer->next = node->next;
  else
    session->tracked_blocks = node->next;
  if (node->next != nullptr) node->next->newer = node->newer;
  heap_free(session->pool, node->block, static_cast<size_t>(node->size));
  heap_free(session->pool, node, sizeof(TrackedBlock));
}

char* duplicate_string(Session* session, const char* text) {
  size_t length = std::strlen(text);
  auto copy = static_cast<char*>(tracked_alloc(session, static_cast<int64_t>(length) + 1, nullptr));
  std::memcpy(copy, text, length + 1);
  return copy;
}

void* regrow_tracked(Session* session, void* records, int64_t record_size, int64_t count, int64_t capacity) {
  void* grown = tracked_alloc(session, capacity * record_size, nullptr);
  if (records != nullptr) {
    std::memcpy(grown, records, static_cast<size_t>(count * record_size));
    tracked_free(session, records);
  }
  return grown;
}

void quit_program(Session* session, const char* message) {
  if (message != nullptr) write_text(session, message);
  release_session(session);
  throw SessionEnd{};
}
