// The sound of a text as espeak-ng hears it in a voice: its phonemes, the
// rhyme a line ends in and its syllables, for rhyme schemes and metre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// Whether this build was made with espeak-ng.
bool sound_built();

/// Whether this build hears sound: it was built with espeak-ng, and
/// espeak-ng can be opened and started (it is, on the first call).
bool sound_available();

/// Where the espeak-ng that hears lives: the file of its library and the
/// folder of its data, NUL-terminated at `library` and `data`, `room` bytes
/// each; false where it cannot be had, or a name needs more room. Opens and
/// starts espeak-ng.
bool sound_files(char* library, char* data, size_t room);

/// Writes the phonemes of the UTF-8 `text`, in the espeak-ng voice `voice`
/// ("en" and so on), at `out`, NUL-terminated: International Phonetic
/// Alphabet, phonemes split by "|", words by " ", a stressed vowel behind
/// "ˈ" (primary) or "ˌ" (secondary). Returns the length, or -1 when the
/// voice cannot be had or the phonemes need more than `room` bytes. Safe to
/// call from several threads: espeak-ng keeps one state for the whole
/// process, which this guards.
int64_t hear(const char* voice, const char* text, char* out, size_t room);

/// How many texts hear has been asked for in this process: a run that asks
/// for no rhyme and no count asks for none, and never starts espeak-ng.
int64_t texts_heard();

/// The rhyme of phonemes written by hear: the phonemes from the last
/// stressed vowel on (from the last vowel where none is stressed), without
/// stress marks or separators, so that two texts rhyme when their rhymes
/// are equal. Empty where there is no vowel.
struct Rhyme {
  char text[48];
  int32_t length;  // 0: no rhyme; the rhyme is cut at 47 bytes
};
Rhyme rhyme_of(std::string_view phonemes);

/// The consonants just before the rhyme of phonemes written by hear, in its
/// word, up to eight bytes of them packed in one number: what a true rhyme
/// changes ("night" and "light", "leave" and "sleeve"); 0 where the word
/// begins with the rhyme's vowel or there is no rhyme. Two endings of one
/// rhyme and one onset ("more" and "evermore") rhyme a word with itself.
uint64_t rhyme_onset(std::string_view phonemes);

/// The syllables of phonemes written by hear: one for each vowel phoneme
/// (a diphthong is one, a syllabic consonant counts with its vowel).
int32_t syllables_of(std::string_view phonemes);

/// The last word of the UTF-8 `text`, without the punctuation around it: two
/// lines that end in the same word do not rhyme.
std::string_view last_word(std::string_view text);

/// Whether two words are the same, ASCII letters in either case.
bool same_word(std::string_view a, std::string_view b);
