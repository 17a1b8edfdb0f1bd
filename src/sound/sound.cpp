#include "sound/sound.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#ifdef VERSIFAX_SOUND
#include <espeak-ng/speak_lib.h>
#endif

namespace {

// The stress marks espeak-ng writes before a stressed syllable's vowel.
constexpr std::string_view primary_stress = "\xCB\x88";    // U+02C8
constexpr std::string_view secondary_stress = "\xCB\x8C";  // U+02CC

// The vowels of the International Phonetic Alphabet that espeak-ng's voices
// write: a phoneme that begins with one is a syllable's nucleus.
constexpr char32_t ipa_vowels[] = {U'a', U'e', U'i', U'o', U'u', U'y', U'æ', U'ɑ', U'ɒ', U'ɐ', U'ɛ',
                                   U'ɜ', U'ɝ', U'ə', U'ɚ', U'ɪ', U'ɨ', U'ʉ', U'ɯ', U'ʊ', U'ø', U'œ',
                                   U'ɶ', U'ɔ', U'ʌ', U'ɤ', U'ɵ', U'ɘ', U'ɞ', U'ʏ', U'ᵻ'};

// The first code point of the UTF-8 `text` (never empty), or 0 for a byte
// that begins none.
char32_t first_code_point(std::string_view text) {
  auto byte = static_cast<unsigned char>(text[0]);
  if (byte < 0x80) return byte;
  int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
  if (extra < 0 || text.size() <= static_cast<size_t>(extra)) return 0;
  char32_t code = byte & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
  return code;
}

// One phoneme of hear's text: its bytes without stress marks, and the
// stress that stood before it.
struct Phoneme {
  std::string_view text;
  bool stressed;
};

bool is_vowel(std::string_view phoneme) {
  if (phoneme.empty()) return false;
  char32_t code = first_code_point(phoneme);
  for (char32_t vowel : ipa_vowels)
    if (code == vowel) return true;
  return false;
}

// Calls `visit` with each phoneme of `phonemes` in turn; a stress mark that
// stands on a consonant passes to the next vowel.
template <typename Visit>
void each_phoneme(std::string_view phonemes, Visit visit) {
  bool stress = false;
  size_t start = 0;
  while (start < phonemes.size()) {
    size_t end = phonemes.find_first_of("| ", start);
    if (end == std::string_view::npos) end = phonemes.size();
    std::string_view unit = phonemes.substr(start, end - start);
    start = end + 1;
    for (;;) {
      if (unit.substr(0, primary_stress.size()) == primary_stress) {
        unit.remove_prefix(primary_stress.size());
      } else if (unit.substr(0, secondary_stress.size()) == secondary_stress) {
        unit.remove_prefix(secondary_stress.size());
      } else {
        break;
      }
      stress = true;
    }
    // Pauses and the like ("_") are no sound of the text.
    if (unit.empty() || unit == "_") continue;
    bool vowel = is_vowel(unit);
    visit(Phoneme{unit, vowel && stress}, vowel);
    if (vowel) stress = false;
  }
}

#ifdef VERSIFAX_SOUND
// espeak-ng's state is the process's own: one caller at a time, and the
// voice it was last given, so that it is only set again when it changes.
std::mutex espeak_lock;
bool espeak_started = false;
bool espeak_failed = false;
char espeak_voice[64] = "";
#endif

}  // namespace

bool sound_available() {
#ifdef VERSIFAX_SOUND
  return true;
#else
  return false;
#endif
}

int64_t hear(const char* voice, const char* text, char* out, size_t room) {
#ifdef VERSIFAX_SOUND
  std::lock_guard<std::mutex> guard(espeak_lock);
  if (!espeak_started) {
    espeak_started = true;
    espeak_failed = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) < 0;
  }
  if (espeak_failed || std::strlen(voice) >= sizeof espeak_voice) return -1;
  if (std::strcmp(voice, espeak_voice) != 0) {
    if (espeak_SetVoiceByName(voice) != EE_OK) {
      espeak_voice[0] = '\0';
      return -1;
    }
    std::strcpy(espeak_voice, voice);
  }
  size_t length = 0;
  const void* rest = text;
  // Each call gives one clause, up to a comma or a full stop.
  while (rest != nullptr) {
    const char* clause = espeak_TextToPhonemes(&rest, espeakCHARS_UTF8, espeakPHONEMES_IPA | ('|' << 8));
    size_t clause_length = clause == nullptr ? 0 : std::strlen(clause);
    if (clause_length == 0) continue;
    size_t gap = length == 0 ? 0 : 1;
    if (length + gap + clause_length + 1 > room) return -1;
    if (gap != 0) out[length++] = ' ';
    std::memcpy(out + length, clause, clause_length);
    length += clause_length;
  }
  if (room == 0) return -1;
  out[length] = '\0';
  return static_cast<int64_t>(length);
#else
  (void)voice;
  (void)text;
  (void)out;
  (void)room;
  return -1;
#endif
}

Rhyme rhyme_of(std::string_view phonemes) {
  // The rhyme begins at the last stressed vowel, else at the last vowel.
  const char* last_stressed = nullptr;
  const char* last_vowel = nullptr;
  each_phoneme(phonemes, [&](Phoneme phoneme, bool vowel) {
    if (!vowel) return;
    last_vowel = phoneme.text.data();
    if (phoneme.stressed) last_stressed = phoneme.text.data();
  });
  const char* start = last_stressed != nullptr ? last_stressed : last_vowel;
  Rhyme rhyme{};
  if (start == nullptr) return rhyme;
  each_phoneme(phonemes.substr(static_cast<size_t>(start - phonemes.data())), [&](Phoneme phoneme, bool) {
    size_t take = std::min(phoneme.text.size(), sizeof rhyme.text - 1 - static_cast<size_t>(rhyme.length));
    std::memcpy(rhyme.text + rhyme.length, phoneme.text.data(), take);
    rhyme.length += static_cast<int32_t>(take);
  });
  return rhyme;
}

int32_t syllables_of(std::string_view phonemes) {
  int32_t count = 0;
  each_phoneme(phonemes, [&](Phoneme, bool vowel) { count += vowel ? 1 : 0; });
  return count;
}

std::string_view last_word(std::string_view text) {
  // Punctuation and spaces at the end are no part of the word; bytes of 0x80
  // and above belong to letters of other scripts.
  auto in_word = [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') ||
           byte == '\'' || byte == '-';
  };
  size_t end = text.size();
  while (end > 0 && !in_word(text[end - 1])) --end;
  size_t start = end;
  while (start > 0 && in_word(text[start - 1])) --start;
  return text.substr(start, end - start);
}

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    auto x = static_cast<unsigned char>(a[k]);
    auto y = static_cast<unsigned char>(b[k]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x | 0x20);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y | 0x20);
    if (x != y) return false;
  }
  return true;
}
