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
/// of their packed types, and of the noun records only for nouns of many
/// types. REQUIRES: the vocabulary's verb index.
inline bool nouns_fit(const PoetData& poet, int32_t s, int32_t o) {
  const VerbIndex& index = poet.verb_index;
  if (!(index.roles[s] & noun_subject) || !(index.roles[o] & noun_object)) return false;
  uint32_t subject = index.packed_types[s];
  uint32_t object = index.packed_types[o];
  if (subject == many_types || object == many_types) {
    const PhraseEntry& a = poet.nouns[s];
    const PhraseEntry& b = poet.nouns[o];
    return any_verb_fits(index, a.type_indices, a.type_count, b.type_indices, b.type_count);
  }
  for (uint32_t s_type : {subject & 0xFFFF, subject >> 16}) {
    if (s_type == no_second_type) continue;
    for (uint32_t o_type : {object & 0xFFFF, object >> 16})
      if (o_type != no_second_type && pair_has_verbs(index, static_cast<int32_t>(s_type), static_cast<int32_t>(o_type)))
        return true;
  }
  return false;
}
