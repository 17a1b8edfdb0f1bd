// The verb index: the verbs grouped by their pair of subject and object type,
// so that the verbs that fit two phrases are found without a walk over all
// (a walk over every verb on each line takes 19 times the instructions a line
// on examples/poet.txt, 26 times on the sparse vocabulary of scale 1, and
// grows with the verbs).
#pragma once

#include <cstdint>

struct PoetData;
struct Session;

// The verbs of one pair of types, within VerbIndex::verbs.
struct VerbPair {
  int64_t key;    // verb_pair_key of the pair; -1 for an empty slot
  int32_t first;  // position of its first verb in VerbIndex::verbs
  int32_t count;
};

// A noun's types that some verb takes in one role, subject or object: the
// second no_type for a noun of one such type, the first no_type for a noun
// of none and many_types for one of more than two, or of a vocabulary
// without pair bits. The draws of new nouns ask these before the noun
// records: a drawn subject that can be none fails on one load, and a pair of
// one type each on one bit. Against the records alone: few-fitting-pairs-1
// of bench/inputs takes 3.1 times the instructions and 3.9 times the time,
// few-fitting-pairs-2 14 times the instructions; examples/poet.txt 11% more
// instructions a line, the sparse vocabulary of scale 100 21% more.
struct RoleTypes {
  uint16_t first;
  uint16_t second;
};
constexpr uint16_t no_type = 0xFFFF;
constexpr uint16_t many_types = 0xFFFE;

// An open-addressing table from a pair's key to its verbs, which lie in array
// order, one pair after another, in `verbs`; and a bit for each pair, set
// when it has verbs, so that the common question, does a pair of phrases fit
// any verb, costs no probe of the table (without the bits, 18% more
// instructions a line on examples/poet.txt, 50% on the sparse vocabulary of
// scale 100).
struct VerbIndex {
  int32_t type_count;  // of the vocabulary: the keys run up to its square
  int64_t slot_mask;   // the slot count, a power of two, less one
  VerbPair* slots;
  int32_t* verbs;       // indices into PoetData::verbs
  uint64_t* pair_bits;  // bit `key` for each pair's key; null past most_pair_bits_types
  // For the draws of new nouns until a pair fits, by noun, apart from the
  // noun records: its types of each role (see RoleTypes).
  RoleTypes* subject_types;
  RoleTypes* object_types;
};

// The bits take type_count squared bits: 2 MiB for 4096 types. Vocabularies
// with more types (hostile or generated ones) ask the table instead.
constexpr int32_t most_pair_bits_types = 4096;

/// Returns the key of the pair of types: subject_type * type_count + object_type.
inline int64_t verb_pair_key(int32_t type_count, int32_t subject_type, int32_t object_type) {
  return static_cast<int64_t>(subject_type) * type_count + object_type;
}

/// Returns the index of the vocabulary's verbs, in the session's arena; ends
/// the call if it cannot be had. REQUIRES: every verb and noun has its types.
VerbIndex build_verb_index(Session* session, const PoetData& poet);

/// Returns the verbs whose types are the pair, or null when there are none.
const VerbPair* find_verb_pair(const VerbIndex& index, int32_t subject_type, int32_t object_type);

/// Returns whether some verb has the pair of types.
inline bool pair_has_verbs(const VerbIndex& index, int32_t subject_type, int32_t object_type) {
  if (index.pair_bits == nullptr) return find_verb_pair(index, subject_type, object_type) != nullptr;
  uint64_t key = static_cast<uint64_t>(verb_pair_key(index.type_count, subject_type, object_type));
  return (index.pair_bits[key / 64] >> (key % 64)) & 1;
}
