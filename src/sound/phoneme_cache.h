// Phonemes kept between runs, in a file of the caller's choosing, so that a
// vocabulary heard once is heard at once after: espeak-ng takes about 7 µs a
// word and 4 ms to open, several times what the rest of a load takes.
//
// The file holds, each NUL-terminated: "versifax phonemes 2"; the file of
// espeak-ng's library and the folder of its data; their stamp (the sizes,
// times of change and inodes of the library and of every file of the data,
// and the environment that chooses them); the seal of the records (their
// length and hash); then, for each text heard, its voice, the text and its
// phonemes. Its phonemes are taken only while the stamp is that of today's
// files, which needs no espeak-ng, and only when the seal holds.
#pragma once

#include <cstdint>

struct Session;
struct SoundTexts;

// What a cache file gave: its records still of today's espeak-ng.
struct PhonemeCache {
  const char* records;  // voice, text and phonemes, NUL-terminated, in turn; in the session's scratch
  int64_t size;         // 0 for none: no file, another espeak-ng, or a file that cannot be read
};

/// Reads the cache file `path` and points phonemes[k] at what it holds for
/// text k of `texts` in `voice`, leaving the others as they are. Ends the
/// call if memory cannot be had.
PhonemeCache read_phoneme_cache(Session* session, const char* path, const char* voice, const SoundTexts& texts,
                                const char** phonemes);

/// Writes the cache file `path` anew: what `cache` held, then text k of
/// `texts` with phonemes[k] in `voice` for each k that `heard` marks, under
/// the stamp of today's espeak-ng (which has heard them). It is written to a
/// file beside it and renamed over it, so that a run reading it meanwhile
/// reads the old file or the new, never half of one; where it cannot be
/// written it stays as it was. Ends the call if memory cannot be had.
void write_phoneme_cache(Session* session, const char* path, const PhonemeCache& cache, const char* voice,
                         const SoundTexts& texts, const char* const* phonemes, const bool* heard);
