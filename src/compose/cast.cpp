// The cast: the draws that give a phrase slot a new noun or a quality.

#include "compose/compose.h"
#include "support/messages.h"
#include "support/random.h"
#include "support/tracked.h"

namespace {

// Recomputes the slot's genders and types from its noun and quality.
void refresh_slot(PhraseSlot* slot) {
  const NounEntry* source = slot->quality != nullptr ? slot->quality : slot->noun;
  slot->noun_gender = slot->noun->gender;
  slot->pronoun_gender = source->gender;
  slot->type_indices = source->type_indices;
  slot->type_count = source->type_count;
}

}  // namespace

void pick_noun(const PoetData* poet, PhraseSlot* slot, Random* random) {
  int32_t i = random_below(random, poet->noun_count);
  slot->noun_index = i;
  slot->noun = &poet->nouns[i];
  slot->quality = nullptr;
  refresh_slot(slot);
}

void pick_quality(const PoetData* poet, PhraseSlot* slot, Random* random) {
  const NounEntry* noun = slot->noun;
  if (noun->type_count == 0) quit_program(messages::strangely_this_noun_had_no_types);
  const TypeEntry& type = poet->types[noun->type_indices[random_below(random, noun->type_count)]];
  if (type.quality_count == 0) return;
  slot->quality = &type.qualities[random_below(random, type.quality_count)];
  refresh_slot(slot);
}
