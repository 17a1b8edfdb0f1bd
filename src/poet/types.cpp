// The file's types. A type token is the stretch from one slash of a line to
// the next, both included.

#include "poet/types.h"

#include <algorithm>
#include <cstring>

#include "poet/line_table.h"
#include "poet/poet.h"
#include "support/session.h"

namespace {

// The 64-bit FNV-1a hash of the name.
uint64_t key_of(std::string_view name) {
  uint64_t hash = 0xCBF29CE484222325u;
  // The cast keeps a byte above 127 from being sign-extended, which would flip the upper bits of
  // the hash where char is signed.
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  return hash;
}

// The slot that holds `name`, or the empty slot where it belongs.
size_t probe(const TypeLookup& lookup, std::string_view name, uint64_t key) {
  // The mask stands in for a modulo only because the slot count is a power of two: 64, then
  // doubled.
  size_t mask = lookup.slot_count - 1;
  // The walk ends because add_type_name keeps at least half of the slots empty.
  for (size_t i = static_cast<size_t>(key) & mask;; i = (i + 1) & mask) {
    const TypeLookup::Slot& slot = lookup.slots[i];
    if (slot.name == nullptr) return i;
    // Comparing the keys first spares most text comparisons; the text still decides, since two
    // names may share a hash.
    if (slot.key == key && std::string_view(slot.name, slot.length) == name) return i;
  }
}

// Doubles the table and places each name anew by its stored key, as its slot depends on the mask.
// Pointers into the old slots no longer reach the table afterwards.
void grow(Session* session, TypeLookup* lookup) {
  TypeLookup::Slot* old = lookup->slots;
  size_t old_count = lookup->slot_count;
  lookup->slot_count = old_count == 0 ? 64 : 2 * old_count;
  lookup->slots =
      allocate_array<TypeLookup::Slot>(session, &session->scratch, static_cast<int64_t>(lookup->slot_count), nullptr);
  std::fill_n(lookup->slots, lookup->slot_count, TypeLookup::Slot{nullptr, 0, 0, 0});
  for (size_t i = 0; i < old_count; ++i)
    if (old[i].name != nullptr) lookup->slots[probe(*lookup, {old[i].name, old[i].length}, old[i].key)] = old[i];
}

// What discovery learns of one type before the types are numbered.
struct TypeSighting {
  std::string_view name;  // in the table's text
  int32_t naming_lines;
  int32_t first_line;
  int32_t last_line;  // table index of the last line that named it
};

}  // namespace

// Returns the index kept for the name and whether it was added now; a name already present keeps
// its old index. The slot points into the caller's text, which must outlive the lookup, and the
// returned pointer holds only until the table next grows.
std::pair<int32_t*, bool> add_type_name(Session* session, TypeLookup* lookup, std::string_view name, int32_t index) {
  // With 64 slots, the 33rd name makes 66 > 64 and doubles the table first.
  if (2 * (lookup->count + 1) > lookup->slot_count) grow(session, lookup);
  uint64_t key = key_of(name);
  TypeLookup::Slot& slot = lookup->slots[probe(*lookup, name, key)];
  if (slot.name != nullptr) return {&slot.index, false};
  slot = TypeLookup::Slot{name.data(), static_cast<uint32_t>(name.size()), index, key};
  ++lookup->count;
  return {&slot.index, true};
}

int32_t find_type(const TypeLookup& lookup, std::string_view name) {
  // Without slots the mask would wrap around and the probe would read from no table.
  if (lookup.slot_count == 0) return -1;
  const TypeLookup::Slot& slot = lookup.slots[probe(lookup, name, key_of(name))];
  return slot.name != nullptr ? slot.index : -1;
}

TypeLookup discover_types(Session* session, const LineTable& table, PoetData* poet) {
  TypeLookup lookup;
  TypeSighting* sightings = nullptr;  // by order of first appearance
  int32_t capacity = 0;
  int32_t count = 0;
  for (int32_t i = 0; i < table.line_count; ++i) {
    const char* first = std::strchr(table.lines[i], '/');
    if (first == nullptr) continue;
    // A closing slash also opens the next token: "/a/b/" gives "/a/" and "/b/".
    for (const char* second; (second = std::strchr(first + 1, '/')) != nullptr; first = second) {
      std::string_view name(first, static_cast<size_t>(second - first) + 1);
      // Until the renumbering below, a name's index is its place in sightings.
      auto [found, is_new] = add_type_name(session, &lookup, name, count);
      if (!is_new) {
        TypeSighting& seen = sightings[*found];
        // A line that names a type twice counts once.
        if (seen.last_line != i) ++seen.naming_lines;
        seen.last_line = i;
        continue;
      }
      if (count == capacity) {
        capacity = capacity == 0 ? 16 : 2 * capacity;
        sightings = grow_array(session, &session->scratch, sightings, count, capacity);
      }
      sightings[count++] = TypeSighting{name, 1, table.line_numbers[i], i};
    }
  }
  // The types are numbered from the last one found to the first.
  auto types = allocate_array<TypeEntry>(session, &session->arena, count, nullptr);
  for (int32_t index = 0; index < count; ++index) {
    // Of three types, the first found gets index 2 and the last 0.
    const TypeSighting& seen = sightings[count - 1 - index];
    char* name = copy_text(session, &session->arena, seen.name.data(), seen.name.size());
    types[index] = TypeEntry{0, nullptr, name, seen.naming_lines, seen.first_line, -1, nullptr};
  }
  // The lookup still holds the order of discovery; this applies the same reversal, so that
  // find_type gives indices into poet->types.
  for (size_t s = 0; s < lookup.slot_count; ++s)
    if (lookup.slots[s].name != nullptr) lookup.slots[s].index = count - 1 - lookup.slots[s].index;
  poet->type_count = count;
  poet->types = types;
  return lookup;
}

// Marks, by type index, the types that some noun carries; the nouns must have been read before.
bool* carried_types(Session* session, const PoetData& poet) {
  auto carried = allocate_array<bool>(session, &session->scratch, poet.type_count, nullptr);
  std::fill_n(carried, poet.type_count, false);
  for (int32_t i = 0; i < poet.noun_count; ++i)
    for (int32_t k = 0; k < poet.nouns[i].type_count; ++k) carried[poet.nouns[i].type_indices[k]] = true;
  return carried;
}
