// The file's types: their discovery in every line, and the lookup from a
// type's name to its index in PoetData::types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

struct LineTable;
struct PoetData;
struct Session;

// A type's name (slashes included) to its index: an open-addressing table
// whose names point into the loaded text.
struct TypeLookup {
  struct Slot {
    const char* name;  // null for an empty slot
    uint32_t length;
    int32_t index;
    uint64_t key;  // the name's hash
  };
  Slot* slots = nullptr;  // a power of two in number, at most half full; tracked
  size_t slot_count = 0;
  size_t count = 0;
};

/// Returns the index stored for `name`, storing `index` first when the name is
/// new, and whether it was new; the lookup grows in the session's scratch.
/// The name's bytes must outlive the lookup.
std::pair<int32_t*, bool> add_type_name(Session* session, TypeLookup* lookup, std::string_view name, int32_t index);

/// Returns the index of the type called `name`, or -1 when there is none.
int32_t find_type(const TypeLookup& lookup, std::string_view name);

/// Collects the distinct type tokens of every line into poet->types, in
/// reverse order of first appearance, and returns the lookup of their names,
/// which lies in the session's scratch and points into the table's text.
TypeLookup discover_types(Session* session, const LineTable& table, PoetData* poet);

/// Returns a flag for each type of the vocabulary, in the session's scratch:
/// whether some noun carries it.
bool* carried_types(Session* session, const PoetData& poet);
