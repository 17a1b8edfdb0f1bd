// The sound of a vocabulary, for rhyme schemes and metre: the rhyme, last
// word and syllables of every text a fluent line is made of, found once,
// when a poem first asks for them.
//
// It is found in two steps, so that a host whose espeak-ng lives outside the
// library (the page's) can hear the texts itself: sound_texts lists each
// text to hear once, and hear_poet turns their phonemes into the sound of
// every entry. hear_vocabulary does both with the library's own espeak-ng.
#pragma once

#include <cstdint>

#include "poet/forms.h"
#include "poet/poet.h"
#include "sound/sound.h"

struct Session;

// The sound of one text: the rhyme it ends in, its last word and its
// syllables.
struct TextSound {
  int32_t rhyme;  // index into PoetSound::rhymes; -1 where the text has no vowel
  int32_t syllables;
  const char* last_word;  // into the vocabulary's own text, for the same-word rule
  int32_t last_word_length;
  uint64_t onset;  // the consonants before its rhyme (rhyme_onset), for the same rule
};

/// Whether two endings of one rhyme would rhyme a word with itself: the
/// same last word, or the same sound before the rhyme ("more" and
/// "evermore", "sleep" and "asleep"), which a reader does not hear as a rhyme.
bool same_ending(const TextSound& a, const TextSound& b);

// The sound of one template a verb's fluent line is written from.
struct VerbSound {
  TextSound tail;     // its words after its last placeholder
  int32_t ends_in;    // that Placeholder, whose filler ends the line, when the tail has no vowel; else -1
  int32_t syllables;  // of all its words, the placeholders left out
  int32_t uses[5];    // how many times it holds each Placeholder
};

// The sound of a noun or quality in each role; a noun's possessive form
// ("the cattle's") only counts its syllables.
struct PhraseSound {
  TextSound roles[2];  // by Role: subject, object
  int32_t possessive_syllables;
};

// An entry of the vocabulary that can end a line in a rhyme: a verb's
// tail, for a person, where the object is written as a phrase; a noun's or a
// quality's text as the object.
struct RhymeEnding {
  enum Kind : int32_t { verb_tail, noun, quality } kind;
  int32_t index;   // of the verb or noun, or of the quality within its type
  int32_t detail;  // the Person of a verb's tail, a quality's type; else -1
};

struct PoetSound {
  int32_t rhyme_count;
  const Rhyme* rhymes;       // the distinct rhymes of the vocabulary
  VerbSound* verbs;          // by verb, then object placing, then Person: see verb_sound
  PhraseSound* nouns;        // by noun
  PhraseSound** qualities;   // by type, then quality; null for a type without qualities
  TextSound pronouns[4][6];  // by PronounRow and Gender
  int32_t* exclamations;     // the syllables of each
  bool* shared;              // by rhyme: whether two different words of the file's endings end in it
  // The entries that end in each rhyme, rhyme by rhyme: those of rhyme r
  // are endings[ending_starts[r]] up to endings[ending_starts[r + 1]], in
  // the order of the vocabulary; so a line that must end in a rhyme weighs
  // only what ends in it.
  int32_t* ending_starts;  // rhyme_count + 1 of them
  RhymeEnding* endings;
  // The verbs' templates, for a person, that end in their object written as
  // a phrase: verb * person_count + person.
  int32_t object_ending_count;
  int32_t* object_endings;
};

/// The sound of a verb's template for an object placing and a person.
inline const VerbSound& verb_sound(const PoetSound& sound, int32_t verb, bool pronoun_object, Person person) {
  return sound.verbs[(verb * object_placings + (pronoun_object ? 1 : 0)) * person_count + person];
}

// The texts a vocabulary's sound is heard from, each once.
struct SoundTexts {
  int32_t count;
  const char** texts;  // NUL-terminated, in the session's arena
  int32_t* of_slot;    // the text of each slot, in the order sound_texts meets them
  int32_t slot_count;
};

/// Lists the texts the vocabulary's sound is heard from, in the session's
/// arena. Ends the call if memory cannot be had.
SoundTexts sound_texts(Session* session, const PoetData& poet);

/// Returns the vocabulary's sound from the phonemes of each of `texts` (as
/// hear writes them, with or without "|" between phonemes), in the session's
/// arena. Ends the call if memory cannot be had.
PoetSound* hear_poet(Session* session, const PoetData& poet, const SoundTexts& texts, const char* const* phonemes);

/// Hears the vocabulary with the library's espeak-ng in `voice`; null when
/// the build has none, or the voice cannot be had. With a `cache_path`, the
/// phonemes that cache file keeps are taken from it and those heard anew
/// added to it (see phoneme_cache.h); null for none. Ends the call if memory
/// cannot be had.
PoetSound* hear_vocabulary(Session* session, const PoetData& poet, const char* voice, const char* cache_path);

// An entry of the file whose ending rhymes with no other's: a verb's tail,
// or a noun's or quality's text as an object.
struct LoneEnding {
  enum Kind : int32_t { verb, noun, quality } kind;
  int32_t index;  // of the verb or noun, or of the quality within its type
  int32_t type;   // a quality's type; -1 otherwise
  TextSound sound;
};

// The endings a file's lines can have, for -C: how many distinct rhymes, how
// many of them two or more different words share, and the entries that
// rhyme with nothing else, in the order of the vocabulary.
struct RhymeCensus {
  int32_t endings;
  int32_t shared;
  int32_t lone_count;
  LoneEnding* lone;
};

/// Takes the census of the vocabulary's endings, in the session's arena.
/// Ends the call if memory cannot be had.
RhymeCensus take_rhyme_census(Session* session, const PoetData& poet, const PoetSound& sound);
