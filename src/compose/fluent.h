// What the fluent line (composer.cpp) and the lines chosen by sound
// (rhyme.cpp) share: the filling of a line, the rules of what it may say,
// and the state of a rhyme scheme over a poem.

#ifndef VERSIFAX_COMPOSE_FLUENT_H_
#define VERSIFAX_COMPOSE_FLUENT_H_

#include <cstdint>
#include <string_view>

#include "compose/compose.h"
#include "poet/pronouns.h"
#include "sound/poet_sound.h"

/// Fills the placeholders' texts of a line from its phrases, as the
/// composer's own lines are filled; false for a fluent line whose possessive
/// cannot name its owner (composer.cpp).
bool fill_line(Fillers* fillers, PhraseSlot* subject, const Mention& previous_subject, PhraseSlot* object,
               const Mention& previous_object, bool fluent);

/// The owner's possessive form a fluent line writes in front of a quality,
/// or null for none.
const char* owner_form(const PhraseSlot& slot);

/// The row of the pronoun that stands for a phrase in `role`.
PronounRow pronoun_row(Role role);

/// The person of a subject of this gender, by which a verb's form is chosen.
Person person_of(Gender gender);

/// What a line says of a phrase written from `slot`.
RoleSaid role_said(const PhraseSlot& slot, bool as_pronoun);

/// Whether line number `count`, which says `line` and is written from
/// `fillers`, breaks a rule of what a fluent line may say, against the
/// `count` lines before it in `said`; with `resting_verbs`, also whether a
/// recent line used its verb.
bool breaks_a_rule(const LineSaid& line, const PhraseSlot& subject, const PhraseSlot& object, const Fillers& fillers,
                   const LineSaid* said, int32_t count, bool resting_verbs);

// A scheme has at most this many letters (versifax_options_set_scheme
// refuses more), and a poem remembers the rhymes of this many of its letters
// to give the next ones new rhymes.
constexpr int32_t most_scheme_letters = 64;

// What the scheme has given a poem so far.
struct SchemeState {
  int32_t rhymes[26];                      // of each letter in this repetition; -1 none yet
  TextSound endings[most_scheme_letters];  // how each line of this repetition ends
  int32_t used[most_scheme_letters];       // the rhymes the latest letters took
  int32_t used_count;                      // of them, up to most_scheme_letters
  int32_t letters_taken;                   // in the whole poem
};

/// The verb of line number `line` of a poem with a metre: the fluent line
/// drawn, or one chosen among those that end as the scheme and count ask
/// (rhyme.cpp); the phrases, fillers, exclamation and said[line] are those of
/// the line chosen, and what it gives the scheme is kept in `scheme`.
const VerbEntry* line_by_sound(const PoetData* poet, const Metre& metre, SchemeState* scheme, const VerbEntry* drawn,
                               PhraseSlot* subject, const Mention& previous_subject, PhraseSlot* object,
                               const Mention& previous_object, Random* random, LineSaid* said, int32_t line,
                               Fillers* fillers, const char** exclamation);

#endif  // VERSIFAX_COMPOSE_FLUENT_H_
