// The verb index: linear probing over at least twice as many slots as pairs.

#include "poet/verb_index.h"

#include <algorithm>

#include "poet/fitting.h"
#include "poet/poet.h"
#include "support/session.h"

namespace {

// Returns the slot that holds `key`, or the empty slot where it belongs.
VerbPair* slot_for(const VerbIndex& index, int64_t key) {
  // Multiplying carries the key's bits upwards only, so the shift below folds high bits back into
  // the low ones that the mask keeps.
  uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
  auto mask = static_cast<uint64_t>(index.slot_mask);
  // The probe has no other end than a match or an empty slot, so the table must never fill up;
  // build_verb_index sees to that by its slot count.
  for (uint64_t slot = (h ^ (h >> 29)) & mask;; slot = (slot + 1) & mask) {
    VerbPair* pair = &index.slots[slot];
    if (pair->key == key || pair->key == -1) return pair;
  }
}

}  // namespace

// Groups the verbs by a counting sort over the hash slots: count each pair's verbs, turn the
// counts into starts, then place the verbs. The role types come last, since they need type_roles
// complete and pair_bits settled.
VerbIndex build_verb_index(Session* session, const PoetData& poet) {
  const VerbEntry* verbs = poet.verbs;
  const PhraseEntry* nouns = poet.nouns;
  int32_t verb_count = poet.verb_count, noun_count = poet.noun_count, type_count = poet.type_count;
  // Distinct pairs number at most the verbs and at most type_count squared. Ten verbs over 2 types
  // make 4 pairs at most, and so 8 slots.
  int64_t pairs = std::min<int64_t>(verb_count, static_cast<int64_t>(type_count) * type_count);
  int64_t slots = 4;
  while (slots < 2 * pairs) slots *= 2;
  VerbIndex index{type_count,
                  slots - 1,
                  allocate_array<VerbPair>(session, &session->arena, slots, nullptr),
                  allocate_array<int32_t>(session, &session->arena, verb_count, nullptr),
                  nullptr,
                  nullptr,
                  nullptr};
  // Key 0 is a real pair, type 0 with type 0, so empty slots need -1, set before the first probe.
  std::fill_n(index.slots, slots, VerbPair{-1, 0, 0});
  auto pair_of = [&](const VerbEntry& verb) {
    int64_t key = verb_pair_key(type_count, verb.subject_type, verb.object_type);
    VerbPair* pair = slot_for(index, key);
    pair->key = key;
    return pair;
  };
  // The roles of each type: as_subject when some verb takes it as subject,
  // as_object likewise.
  constexpr uint8_t as_subject = 1, as_object = 2;
  auto type_roles = allocate_array<uint8_t>(session, &session->scratch, type_count, nullptr);
  std::fill_n(type_roles, type_count, 0);
  for (int32_t i = 0; i < verb_count; ++i) {
    ++pair_of(verbs[i])->count;
    type_roles[verbs[i].subject_type] |= as_subject;
    type_roles[verbs[i].object_type] |= as_object;
  }
  // Counts of 2, 0 and 3 give starts 0, 2 and 2. Each count goes back to 0 because the next loop
  // uses it as its fill position.
  int32_t first = 0;
  for (int64_t slot = 0; slot < slots; ++slot) {
    index.slots[slot].first = first;
    first += index.slots[slot].count;
    index.slots[slot].count = 0;
  }
  // Going through the verbs in array order keeps each group ascending, and leaves each count at
  // its full number again.
  for (int32_t i = 0; i < verb_count; ++i) {
    VerbPair* pair = pair_of(verbs[i]);
    index.verbs[pair->first + pair->count++] = i;
  }
  if (type_count <= most_pair_bits_types) {
    // Rounded up to whole words: 9 types need 81 bits, so 2 words.
    int64_t words = (static_cast<int64_t>(type_count) * type_count + 63) / 64;
    index.pair_bits = allocate_array<uint64_t>(session, &session->arena, words, nullptr);
    std::fill_n(index.pair_bits, words, 0);
    for (int32_t i = 0; i < verb_count; ++i) {
      auto key = static_cast<uint64_t>(verb_pair_key(type_count, verbs[i].subject_type, verbs[i].object_type));
      index.pair_bits[key / 64] |= uint64_t{1} << (key % 64);
    }
  }
  // The types of `noun` that some verb takes in `role`.
  auto role_types = [&](const PhraseEntry& noun, uint8_t role) {
    RoleTypes types{no_type, no_type};
    for (int32_t k = 0; k < noun.type_count; ++k) {
      if (!(type_roles[noun.type_indices[k]] & role)) continue;
      // A match when both places are taken is one too many to record. Where pair_bits exists, a
      // type index is below 4096, so it fits 16 bits and cannot be mistaken for no_type or
      // many_types.
      if (index.pair_bits == nullptr || types.second != no_type) return RoleTypes{many_types, no_type};
      (types.first == no_type ? types.first : types.second) = static_cast<uint16_t>(noun.type_indices[k]);
    }
    return types;
  };
  index.subject_types = allocate_array<RoleTypes>(session, &session->arena, noun_count, nullptr);
  index.object_types = allocate_array<RoleTypes>(session, &session->arena, noun_count, nullptr);
  for (int32_t i = 0; i < noun_count; ++i) {
    index.subject_types[i] = role_types(nouns[i], as_subject);
    index.object_types[i] = role_types(nouns[i], as_object);
  }
  return index;
}

const VerbPair* find_verb_pair(const VerbIndex& index, int32_t subject_type, int32_t object_type) {
  // For an absent pair the probe ends at the empty slot where it would go, which is told by its
  // key of -1.
  const VerbPair* pair = slot_for(index, verb_pair_key(index.type_count, subject_type, object_type));
  return pair->key == -1 ? nullptr : pair;
}

bool records_fit(const PoetData& poet, int32_t s, int32_t o) {
  const PhraseEntry& a = poet.nouns[s];
  const PhraseEntry& b = poet.nouns[o];
  return any_verb_fits(poet.verb_index, a.type_indices, a.type_count, b.type_indices, b.type_count);
}
