// Whether some verb fits two phrases, asked of the verb index.
#pragma once

#include <cstdint>

#include "poet/poet.h"

// The two questions below are asked for every draw of new nouns, so they are
// inline: out of line they cost a fifth more instructions per composed line.

/// Returns whether some verb fits a subject and an object of these types.
inline bool any_verb_fits(const VerbIndex& index, const int32_t* subject_types, int32_t subject_count,
                          const int32_t* object_types, int32_t object_count) {
  for (int32_t s = 0; s < subject_count; ++s)
    for (int32_t o = 0; o < object_count; ++o)
      if (pair_has_verbs(index, subject_types[s], object_types[o])) return true;
  return false;
}

/// Returns whether some verb fits nouns `s` and `o` of the vocabulary, asked
/// of their records: the way for nouns of many types, out of line, which
/// keeps the draws' loop short.
bool records_fit(const PoetData& poet, int32_t s, int32_t o);

/// Returns whether some verb fits nouns `s` and `o` of the vocabulary, asked
/// of their parts of the keys of pairs, and of the noun records only for
/// nouns of many types. REQUIRES: the vocabulary's verb index.
inline bool nouns_fit(const PoetData& poet, int32_t s, int32_t o) {
  const VerbIndex& index = poet.verb_index;
  RoleKeys subject = index.subject_keys[s];
  if (subject.first == no_key) return false;
  RoleKeys object = index.object_keys[o];
  if (object.first == no_key) return false;
  if (subject.first == many_keys || object.first == many_keys) return records_fit(poet, s, o);
  for (uint32_t s_part : {subject.first, subject.second}) {
    if (s_part == no_key) break;
    for (uint32_t o_part : {object.first, object.second}) {
      if (o_part == no_key) break;
      uint64_t key = uint64_t{s_part} + o_part;
      if ((index.pair_bits[key / 64] >> (key % 64)) & 1) return true;
    }
  }
  return false;
}
