// The lookup from type names to type indices: linear probing over a table of
// names that point into the loaded text, keyed so that short names need no
// byte comparison.

#include <cstring>

#include "poet/poet.h"

namespace {

uint64_t mix(uint64_t h) {
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}

uint64_t load64(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

uint32_t load32(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

// Packs a name into 64 bits, reading only inside it. A name of up to 8 bytes
// is packed whole (its first and last 4 bytes, or its 1 to 3 bytes), so for
// such names equal lengths and equal keys mean equal names.
uint64_t key_of(std::string_view name) {
  const char* p = name.data();
  size_t n = name.size();
  if (n > 8) {
    uint64_t h = n;
    for (size_t i = 0; i + 8 < n; i += 8) h = mix(h ^ load64(p + i));
    return mix(h ^ load64(p + n - 8));
  }
  if (n >= 4) return static_cast<uint64_t>(load32(p)) << 32 | load32(p + n - 4);
  if (n == 0) return 0;
  return static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
         static_cast<unsigned char>(p[n - 1]) << 16;
}

size_t probe(const TypeLookup& lookup, std::string_view name, uint64_t key) {
  size_t mask = lookup.slots.size() - 1;
  size_t i = static_cast<size_t>(mix(key * 0x9E3779B97F4A7C15ull + name.size())) & mask;
  for (;; i = (i + 1) & mask) {
    const TypeLookup::Slot& slot = lookup.slots[i];
    if (slot.name == nullptr) return i;
    if (slot.key == key && slot.length == name.size() &&
        (name.size() <= 8 || std::memcmp(slot.name, name.data(), name.size()) == 0))
      return i;
  }
}

void grow(TypeLookup& lookup) {
  std::vector<TypeLookup::Slot> old(lookup.slots.empty() ? 64 : 2 * lookup.slots.size(),
                                    TypeLookup::Slot{nullptr, 0, 0, 0});
  old.swap(lookup.slots);
  for (const TypeLookup::Slot& slot : old)
    if (slot.name != nullptr) lookup.slots[probe(lookup, {slot.name, slot.length}, slot.key)] = slot;
}

}  // namespace

std::pair<int32_t*, bool> add_type_name(TypeLookup& lookup, std::string_view name, int32_t index) {
  if (2 * (lookup.count + 1) > lookup.slots.size()) grow(lookup);
  uint64_t key = key_of(name);
  TypeLookup::Slot& slot = lookup.slots[probe(lookup, name, key)];
  if (slot.name != nullptr) return {&slot.index, false};
  slot = TypeLookup::Slot{name.data(), static_cast<uint32_t>(name.size()), index, key};
  ++lookup.count;
  return {&slot.index, true};
}

int32_t find_type(const TypeLookup& lookup, std::string_view name) {
  if (lookup.slots.empty()) return -1;
  const TypeLookup::Slot& slot = lookup.slots[probe(lookup, name, key_of(name))];
  return slot.name != nullptr ? slot.index : -1;
}
