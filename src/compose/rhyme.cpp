// Rhyme and metre. A line of a scheme's letter, or of a count of syllables,
// is drawn as a fluent line; where it does not end as asked, it is chosen
// among the lines that do, in three steps: another verb that fits its
// phrases, a new object whose text ends right, a verb whose own last words
// end right with new nouns of its types. The candidates are found from the
// sound heard at load, so a line weighs a few dozen of them, never draws
// blind. Where none ends right, the line drawn stands.

#include <algorithm>
#include <cstring>

#include "compose/compose.h"
#include "compose/fluent.h"
#include "sound/poet_sound.h"
#include "support/random.h"

namespace {

// A line draws among this many candidates at most: enough that lines that
// can end alike rarely repeat, and the walk ends early in a large vocabulary.
constexpr int32_t most_candidates = 64;

// The fitting verbs of one pair of phrases weighed for a line: more than any
// shipped vocabulary fits one pair, and a bound where a file fits thousands.
constexpr int32_t most_fitting_weighed = 256;

// The nouns, and the verbs, a line walks for new objects or tails that end
// right, from a random start: all of them in the shipped vocabularies, and a
// bounded cost in one of a hundred thousand entries.
constexpr int32_t most_entries_weighed = 4096;

// A verb that ends right is tried with new nouns of its types this many
// times: its types may hold no noun of the person it is written for, or only
// nouns the rules of a line refuse; sixteen tries, where one in four would
// do, all miss once in a hundred lines.
constexpr int32_t most_tail_tries = 16;

// What a line must end in and how long it may be.
struct LineAim {
  const PoetSound* sound;
  bool rhymes;    // its letter asks a rhyme
  int32_t rhyme;  // the rhyme its letter took, or -1 for its first line
  const char* scheme;
  int32_t position;  // of the line in the scheme: the earlier lines of its letter are before it
  const SchemeState* state;
  int32_t least, most;  // syllables; 0 and 0 for any
};

// The sound of each placeholder's filler in a line, by Placeholder.
struct FillerSounds {
  TextSound texts[5];
};

// The sound of the quality `quality` as written for `role`.
TextSound quality_sound(const PoetData* poet, const PoetSound& sound, const PhraseEntry* quality, Role role) {
  for (int32_t t = 0; t < poet->type_count; ++t) {
    const TypeEntry& type = poet->types[t];
    if (quality >= type.qualities && quality < type.qualities + type.quality_count)
      return sound.qualities[t][quality - type.qualities].roles[role];
  }
  return TextSound{-1, 0, "", 0, 0};
}

// The sound of the phrase `text` written from `slot` for `role`: a pronoun,
// a noun, or a possessive and a quality.
TextSound phrase_sound(const PoetData* poet, const PoetSound& sound, const PhraseSlot& slot, Role role, bool as_pronoun,
                       const char* text) {
  if (as_pronoun) return sound.pronouns[pronoun_row(role)][slot.pronoun_gender];
  if (slot.quality == nullptr) return sound.nouns[slot.noun_index].roles[role];
  TextSound heard = quality_sound(poet, sound, slot.quality, role);
  const char* owner = owner_form(slot);
  size_t owner_length = owner != nullptr ? std::strlen(owner) : 0;
  bool named = owner != nullptr && std::strncmp(text, owner, owner_length) == 0 && text[owner_length] == ' ';
  heard.syllables += named ? sound.nouns[slot.noun_index].possessive_syllables
                           : sound.pronouns[pronoun_possessive][slot.noun_gender].syllables;
  return heard;
}

FillerSounds hear_fillers(const PoetData* poet, const PoetSound& sound, const PhraseSlot& subject,
                          const PhraseSlot& object, const Fillers& fillers) {
  return FillerSounds{
      {phrase_sound(poet, sound, subject, role_subject, fillers.pronoun_subject, fillers.texts[placeholder_sub]),
       sound.pronouns[pronoun_possessive][subject.pronoun_gender],
       sound.pronouns[pronoun_reflexive][subject.pronoun_gender],
       phrase_sound(poet, sound, object, role_object, fillers.pronoun_object, fillers.texts[placeholder_obj]),
       sound.pronouns[pronoun_possessive][object.pronoun_gender]}};
}

// How a line ends and how long it is, the exclamation left out.
struct LineSound {
  TextSound end;  // of the text that ends it
  int32_t syllables;
};

LineSound line_sound(const PoetSound& sound, int32_t verb, const PhraseSlot& subject, const Fillers& fillers,
                     const FillerSounds& heard) {
  const VerbSound& template_sound = verb_sound(sound, verb, fillers.pronoun_object, person_of(subject.pronoun_gender));
  int32_t syllables = template_sound.syllables;
  for (int32_t p = 0; p < 5; ++p) syllables += template_sound.uses[p] * heard.texts[p].syllables;
  const TextSound& end = template_sound.ends_in < 0 ? template_sound.tail : heard.texts[template_sound.ends_in];
  return LineSound{end, syllables};
}

// Whether a line's ending is what the aim asks: the letter's rhyme in
// another word, or, for its first line, a rhyme other words share that no
// recent letter took.
bool ends_right(const LineAim& aim, const TextSound& end) {
  if (!aim.rhymes) return true;
  int32_t rhyme = end.rhyme;
  if (rhyme < 0) return false;
  if (aim.rhyme >= 0) {
    if (rhyme != aim.rhyme) return false;
    for (int32_t k = 0; k < aim.position; ++k)
      if (aim.scheme[k] == aim.scheme[aim.position] && same_ending(end, aim.state->endings[k])) return false;
    return true;
  }
  if (!aim.sound->shared[rhyme]) return false;
  for (int32_t k = 0; k < aim.state->used_count; ++k)
    if (aim.state->used[k] == rhyme) return false;
  return true;
}

bool within(const LineAim& aim, int32_t syllables) {
  return (aim.least == 0 && aim.most == 0) || (syllables >= aim.least && syllables <= aim.most);
}

int32_t exclamation_syllables(const PoetData* poet, const PoetSound& sound, const char* exclamation) {
  if (exclamation == nullptr) return 0;
  for (int32_t k = 0; k < poet->exclamation_count; ++k)
    if (poet->exclamations[k] == exclamation) return sound.exclamations[k];
  return 0;
}

// Whether a line of `syllables` (the exclamation left out) keeps the count
// with the exclamation drawn, with none, or with another: the one it takes
// in *exclamation.
bool keeps_count(const PoetData* poet, const LineAim& aim, int32_t syllables, const char** exclamation) {
  if (within(aim, syllables + exclamation_syllables(poet, *aim.sound, *exclamation))) return true;
  if (within(aim, syllables)) {
    *exclamation = nullptr;
    return true;
  }
  for (int32_t k = 0; k < poet->exclamation_count; ++k)
    if (within(aim, syllables + aim.sound->exclamations[k])) {
      *exclamation = poet->exclamations[k];
      return true;
    }
  return false;
}

// A new object for a line: a noun, and a quality of one of its types or none.
struct ObjectChoice {
  int32_t noun;  // -1 to keep the object
  int32_t type;  // of the quality; -1 for none
  int32_t quality;
};

constexpr ObjectChoice kept_object{-1, -1, -1};

void place_object(const PoetData* poet, PhraseSlot* slot, const ObjectChoice& choice) {
  place_noun(poet, slot, choice.noun);
  if (choice.type >= 0) place_quality(poet, slot, choice.type, choice.quality);
}

// A line that ends right: its verb, the noun of its new subject (-1 to keep
// it), its new object, and its exclamation.
struct Candidate {
  int32_t verb;
  int32_t subject_noun;
  ObjectChoice object;
  const char* exclamation;
};

struct Candidates {
  Candidate items[most_candidates];
  int32_t count = 0;
};

// Whether the line of `verb` from the phrases as filled ends right, keeps its
// count and every rule of a fluent line; the exclamation it then takes in
// *exclamation.
bool line_fits(const PoetData* poet, const LineAim& aim, int32_t verb, const PhraseSlot& subject,
               const PhraseSlot& object, const Fillers& fillers, const FillerSounds& heard, bool clear,
               const LineSaid* said, int32_t count, bool resting_verbs, const char** exclamation) {
  LineSound line = line_sound(*aim.sound, verb, subject, fillers, heard);
  if (!clear || !ends_right(aim, line.end) || !keeps_count(poet, aim, line.syllables, exclamation)) return false;
  LineSaid says{&poet->verbs[verb], role_said(subject, fillers.pronoun_subject),
                role_said(object, fillers.pronoun_object), *exclamation};
  return !breaks_a_rule(says, subject, object, fillers, said, count, resting_verbs);
}

// Adds the verbs that fit the phrases and end right to the candidates.
void weigh_verbs(const PoetData* poet, const LineAim& aim, PhraseSlot* subject, const Mention& previous_subject,
                 PhraseSlot* object, const Mention& previous_object, const LineSaid* said, int32_t count,
                 const char* exclamation, int32_t subject_noun, ObjectChoice object_choice, Candidates* found) {
  int32_t verbs[most_fitting_weighed];
  int32_t fitting = fitting_verbs(poet, *subject, *object, verbs, most_fitting_weighed);
  Fillers fillers;
  bool clear = fill_line(&fillers, subject, previous_subject, object, previous_object, true);
  FillerSounds heard = hear_fillers(poet, *aim.sound, *subject, *object, fillers);
  for (int32_t k = 0; k < fitting && found->count < most_candidates; ++k) {
    const char* taken = exclamation;
    if (line_fits(poet, aim, verbs[k], *subject, *object, fillers, heard, clear, said, count, fitting > 1, &taken))
      found->items[found->count++] = Candidate{verbs[k], subject_noun, object_choice, taken};
  }
}

// Whether the noun carries the type.
bool noun_carries(const PhraseEntry& noun, int32_t type) {
  return std::find(noun.type_indices, noun.type_indices + noun.type_count, type) != noun.type_indices + noun.type_count;
}

// Up to `room` nouns of `type`, written for `person` when it is not -1,
// walked from a random start; returns how many.
int32_t nouns_of_type(const PoetData* poet, int32_t type, int32_t person, int32_t* out, int32_t room, Random* random) {
  int32_t count = 0;
  int32_t start = random_below(random, poet->noun_count);
  int32_t walk = std::min(poet->noun_count, most_entries_weighed);
  for (int32_t k = 0; k < walk && count < room; ++k) {
    int32_t noun = (start + k) % poet->noun_count;
    const PhraseEntry& entry = poet->nouns[noun];
    if (noun_carries(entry, type) && (person < 0 || person_of(entry.gender) == person)) out[count++] = noun;
  }
  return count;
}

// Whether the object `choice` would carry `type`: its quality's types where
// it has one, else its noun's.
bool object_carries(const PoetData* poet, const ObjectChoice& choice, int32_t type) {
  const PhraseEntry& entry =
      choice.type >= 0 ? poet->types[choice.type].qualities[choice.quality] : poet->nouns[choice.noun];
  return noun_carries(entry, type);
}

// Chooses line number `count` among those that end as `aim` asks, in the
// three steps; leaves the line as drawn where none does. The phrases,
// fillers, exclamation and said[count] are those of the line chosen.
const VerbEntry* aim_line(const PoetData* poet, const LineAim& aim, const VerbEntry* drawn, PhraseSlot* subject,
                          const Mention& previous_subject, PhraseSlot* object, const Mention& previous_object,
                          Random* random, LineSaid* said, int32_t count, Fillers* fillers, const char** exclamation) {
  {
    FillerSounds heard = hear_fillers(poet, *aim.sound, *subject, *object, *fillers);
    LineSound line = line_sound(*aim.sound, static_cast<int32_t>(drawn - poet->verbs), *subject, *fillers, heard);
    if (ends_right(aim, line.end) && keeps_count(poet, aim, line.syllables, exclamation)) return drawn;
  }
  PhraseSlot drawn_subject = *subject;
  PhraseSlot drawn_object = *object;
  Candidates found;
  // Another verb for the phrases.
  weigh_verbs(poet, aim, subject, previous_subject, object, previous_object, said, count, *exclamation, -1, kept_object,
              &found);
  // A new object whose text ends right: a noun, or a quality with a noun
  // that carries its type; the objects found are kept for the last step.
  // A letter's rhyme lists what ends in it; any other aim walks the nouns.
  const RhymeEnding* listed = nullptr;
  int32_t listed_count = 0;
  if (aim.rhymes && aim.rhyme >= 0) {
    listed = aim.sound->endings + aim.sound->ending_starts[aim.rhyme];
    listed_count = aim.sound->ending_starts[aim.rhyme + 1] - aim.sound->ending_starts[aim.rhyme];
  }
  ObjectChoice rhyming[most_candidates];
  int32_t rhyming_count = 0;
  if (found.count == 0) {
    auto text_ends_right = [&](const TextSound& text) { return !aim.rhymes || ends_right(aim, text); };
    // A quality is written with its owner's possessive ("its crew"): the
    // owner is a phrase of the line before, which the poem has named, so
    // that the possessive owns something a reader knows.
    auto add_quality = [&](int32_t type, int32_t q) {
      for (const PhraseEntry* owner : {previous_object.noun, previous_subject.noun})
        if (owner != nullptr && noun_carries(*owner, type)) {
          rhyming[rhyming_count++] = {static_cast<int32_t>(owner - poet->nouns), type, q};
          return;
        }
    };
    if (listed != nullptr) {
      int32_t at = listed_count > 0 ? random_below(random, listed_count) : 0;
      for (int32_t k = 0; k < listed_count && rhyming_count < most_candidates;
           ++k, at = at + 1 == listed_count ? 0 : at + 1) {
        const RhymeEnding& ending = listed[at];
        if (ending.kind == RhymeEnding::noun && text_ends_right(aim.sound->nouns[ending.index].roles[role_object]))
          rhyming[rhyming_count++] = {ending.index, -1, -1};
        if (ending.kind == RhymeEnding::quality &&
            text_ends_right(aim.sound->qualities[ending.detail][ending.index].roles[role_object]))
          add_quality(ending.detail, ending.index);
      }
    } else {
      int32_t noun = random_below(random, poet->noun_count);
      int32_t walk = std::min(poet->noun_count, most_entries_weighed);
      for (int32_t k = 0; k < walk && rhyming_count < most_candidates;
           ++k, noun = noun + 1 == poet->noun_count ? 0 : noun + 1)
        if (text_ends_right(aim.sound->nouns[noun].roles[role_object])) rhyming[rhyming_count++] = {noun, -1, -1};
      for (int32_t type = 0; type < poet->type_count && rhyming_count < most_candidates && aim.rhymes; ++type)
        for (int32_t q = 0; q < poet->types[type].quality_count && rhyming_count < most_candidates; ++q)
          if (text_ends_right(aim.sound->qualities[type][q].roles[role_object])) add_quality(type, q);
    }
    for (int32_t k = 0; k < rhyming_count && found.count < most_candidates; ++k) {
      place_object(poet, object, rhyming[k]);
      if (!phrases_fit(poet, *subject, *object)) continue;
      weigh_verbs(poet, aim, subject, previous_subject, object, previous_object, said, count, *exclamation, -1,
                  rhyming[k], &found);
    }
    *object = drawn_object;
    if (!aim.rhymes) rhyming_count = 0;
  }
  // A verb that ends right with new nouns of its types: by its own last
  // words, or by an object whose text ends right.
  if (found.count == 0 && aim.rhymes) {
    struct Tail {
      int32_t verb;
      int32_t person;
      ObjectChoice object;  // the object it must have, or kept_object for any of its type
    } tails[most_candidates];
    int32_t tail_count = 0;
    auto add_tail = [&](int32_t verb, int32_t person) {
      const VerbSound& heard = verb_sound(*aim.sound, verb, false, static_cast<Person>(person));
      if (heard.ends_in < 0 && ends_right(aim, heard.tail)) tails[tail_count++] = Tail{verb, person, kept_object};
    };
    if (listed != nullptr) {
      for (int32_t k = 0; k < listed_count && tail_count < most_candidates; ++k)
        if (listed[k].kind == RhymeEnding::verb_tail) add_tail(listed[k].index, listed[k].detail);
    } else {
      int32_t verb = random_below(random, poet->verb_count);
      int32_t walk = std::min(poet->verb_count, most_entries_weighed);
      for (int32_t k = 0; k < walk && tail_count < most_candidates;
           ++k, verb = verb + 1 == poet->verb_count ? 0 : verb + 1)
        for (int32_t person = 0; person < person_count && tail_count < most_candidates; ++person)
          add_tail(verb, person);
    }
    // The templates that end in their object, with each object that ends right.
    for (int32_t k = 0; k < aim.sound->object_ending_count && rhyming_count > 0 && tail_count < most_candidates; ++k) {
      int32_t verb = aim.sound->object_endings[k] / person_count;
      int32_t person = aim.sound->object_endings[k] % person_count;
      for (int32_t n = 0; n < rhyming_count && tail_count < most_candidates; ++n)
        if (object_carries(poet, rhyming[n], poet->verbs[verb].object_type))
          tails[tail_count++] = Tail{verb, person, rhyming[n]};
    }
    for (int32_t tries = 0; tries < most_tail_tries && tail_count > 0 && found.count == 0; ++tries) {
      const Tail& tail = tails[random_below(random, tail_count)];
      const VerbEntry& verb = poet->verbs[tail.verb];
      int32_t subjects[most_candidates], objects[most_candidates];
      int32_t subject_count = nouns_of_type(poet, verb.subject_type, tail.person, subjects, most_candidates, random);
      if (subject_count == 0) continue;
      ObjectChoice o = tail.object;
      if (o.noun < 0) {
        int32_t object_count = nouns_of_type(poet, verb.object_type, -1, objects, most_candidates, random);
        if (object_count == 0) continue;
        o = ObjectChoice{objects[random_below(random, object_count)], -1, -1};
      }
      int32_t s = subjects[random_below(random, subject_count)];
      place_noun(poet, subject, s);
      place_object(poet, object, o);
      Fillers tried;
      bool clear = fill_line(&tried, subject, previous_subject, object, previous_object, true);
      FillerSounds heard = hear_fillers(poet, *aim.sound, *subject, *object, tried);
      const char* taken = *exclamation;
      if (line_fits(poet, aim, tail.verb, *subject, *object, tried, heard, clear, said, count, true, &taken))
        found.items[found.count++] = Candidate{tail.verb, s, o, taken};
      *subject = drawn_subject;
      *object = drawn_object;
    }
  }
  const VerbEntry* verb = drawn;
  if (found.count > 0) {
    const Candidate& chosen = found.items[random_below(random, found.count)];
    if (chosen.subject_noun >= 0) place_noun(poet, subject, chosen.subject_noun);
    if (chosen.object.noun >= 0) place_object(poet, object, chosen.object);
    verb = &poet->verbs[chosen.verb];
    *exclamation = chosen.exclamation;
  }
  // The phrases' buffers hold the last phrases weighed: they are written
  // again for the line chosen.
  fill_line(fillers, subject, previous_subject, object, previous_object, true);
  said[count] = LineSaid{verb, role_said(*subject, fillers->pronoun_subject),
                         role_said(*object, fillers->pronoun_object), *exclamation};
  return verb;
}

// The aim of line number `line` of a poem, from its scheme and count and
// what the scheme has given so far.
LineAim line_aim(const Metre& metre, const SchemeState& state, int32_t line) {
  LineAim aim{metre.sound, false, -1, metre.scheme, 0, &state, metre.least_syllables, metre.most_syllables};
  if (metre.scheme_length == 0) return aim;
  aim.position = line % metre.scheme_length;
  char letter = metre.scheme[aim.position];
  if (letter == '-') return aim;
  aim.rhymes = true;
  aim.rhyme = state.rhymes[letter - 'a'];
  return aim;
}

// Keeps what line number `line`, heard as `heard`, gives the scheme.
void keep_line(const Metre& metre, SchemeState* state, int32_t line, const LineSound& heard) {
  if (metre.scheme_length == 0) return;
  int32_t position = line % metre.scheme_length;
  char letter = metre.scheme[position];
  state->endings[position] = heard.end;
  if (letter == '-' || state->rhymes[letter - 'a'] >= 0 || heard.end.rhyme < 0) return;
  state->rhymes[letter - 'a'] = heard.end.rhyme;
  state->used[state->letters_taken++ % most_scheme_letters] = heard.end.rhyme;
  state->used_count = std::min(state->letters_taken, most_scheme_letters);
}

}  // namespace

// The verb of line number `line` of a poem with a metre, chosen among those
// that end as its aim asks from the fluent line drawn (aim_line); keeps what
// it gives the scheme.
const VerbEntry* line_by_sound(const PoetData* poet, const Metre& metre, SchemeState* scheme, const VerbEntry* drawn,
                               PhraseSlot* subject, const Mention& previous_subject, PhraseSlot* object,
                               const Mention& previous_object, Random* random, LineSaid* said, int32_t line,
                               Fillers* fillers, const char** exclamation) {
  if (metre.scheme_length > 0 && line % metre.scheme_length == 0) std::fill(scheme->rhymes, scheme->rhymes + 26, -1);
  LineAim aim = line_aim(metre, *scheme, line);
  const VerbEntry* verb = aim_line(poet, aim, drawn, subject, previous_subject, object, previous_object, random, said,
                                   line, fillers, exclamation);
  FillerSounds heard = hear_fillers(poet, *metre.sound, *subject, *object, *fillers);
  keep_line(metre, scheme, line,
            line_sound(*metre.sound, static_cast<int32_t>(verb - poet->verbs), *subject, *fillers, heard));
  return verb;
}
