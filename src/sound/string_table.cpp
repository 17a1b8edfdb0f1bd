/*
 * Builds a table in scratch memory and probes it linearly; the caller fills the empty slot a
 * search returns.
 */
#include "sound/string_table.h"

#include <cstring>

#include "support/session.h"

namespace {

uint64_t hash_of(std::string_view text) {
  uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return hash;
}

}  // namespace

StringTable new_string_table(Session* session, int64_t most) {
  // A power of two lets find_slot wrap by masking; 20 strings get 64 slots, as 32 falls short of
  // 40.
  size_t capacity = 16;
  while (capacity < static_cast<size_t>(most) * 2) capacity *= 2;
  auto slots = allocate_array<StringTable::Slot>(session, &session->scratch, static_cast<int64_t>(capacity), nullptr);
  std::memset(static_cast<void*>(slots), 0, capacity * sizeof *slots);
  return StringTable{slots, capacity};
}

StringTable::Slot* find_slot(StringTable* table, std::string_view text) {
  size_t at = hash_of(text) & (table->capacity - 1);
  // The search for an absent text stops only at a null slot, so the table must never fill up.
  while (table->slots[at].text != nullptr && std::string_view(table->slots[at].text, table->slots[at].length) != text)
    at = (at + 1) & (table->capacity - 1);
  return &table->slots[at];
}
