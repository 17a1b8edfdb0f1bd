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
/// of their types of each role, and of the noun records only for nouns of
/// many types. REQUIRES: the vocabulary's verb index.
inline bool nouns_fit(const PoetData& poet, int32_t s, int32_t o) {
  const VerbIndex& index = poet.verb_index;
  RoleTypes subject = index.subject_types[s];
  if (subject.first == no_type) return false;
  RoleTypes object = index.object_types[o];
  if (object.first == no_type) return false;
  if (subject.first == many_types || object.first == many_types) return records_fit(poet, s, o);
  auto types = static_cast<uint64_t>(index.type_count);
  for (uint16_t s_type : {subject.first, subject.second}) {
    if (s_type == no_type) break;
    for (uint16_t o_type : {object.first, object.second}) {
      if (o_type == no_type) break;
      uint64_t key = s_type * types + o_type;
      if ((index.pair_bits[key / 64] >> (key % 64)) & 1) return true;
    }
  }
  return false;
}
