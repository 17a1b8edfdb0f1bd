// Distinct strings to indices, for the texts a vocabulary is heard from:
// open addressing over FNV-1a hashes, at most half full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct Session;

struct StringTable {
  struct Slot {
    const char* text;  // null for an empty slot
    size_t length;
    int32_t index;
  };
  Slot* slots;
  size_t capacity;  // a power of two
};

/// Returns an empty table for up to `most` strings, in the session's
/// scratch. Ends the call if memory cannot be had.
StringTable new_string_table(Session* session, int64_t most);

/// The slot of `text`: its own, or the empty one where it goes.
StringTable::Slot* find_slot(StringTable* table, std::string_view text);
