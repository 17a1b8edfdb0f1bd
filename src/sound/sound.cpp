#include "sound/sound.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#ifdef VERSIFAX_SOUND
#include <dlfcn.h>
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

bool is_vowel(char32_t code) {
  for (char32_t vowel : ipa_vowels)
    if (code == vowel) return true;
  return false;
}

// The bytes of the UTF-8 character that begins at `text` (never empty).
size_t character_length(std::string_view text) {
  auto byte = static_cast<unsigned char>(text[0]);
  size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  return std::min(length, text.size());
}

// One character of a text of phonemes, as the scan below sees it.
enum class Mark { vowel, stress, boundary, other };

Mark mark_of(std::string_view character) {
  if (character == primary_stress || character == secondary_stress) return Mark::stress;
  if (character == "|" || character == " " || character == "_") return Mark::boundary;
  return is_vowel(first_code_point(character)) ? Mark::vowel : Mark::other;
}

// Calls `visit(character, mark, nucleus)` with each character of
// `phonemes` in turn. A nucleus is a run of vowels that no boundary splits
// (a diphthong); `nucleus` is 1 for the first vowel of a stressed nucleus,
// 2 for the first of an unstressed one, 0 otherwise. The phonemes may come
// with "|" between them or without: the rhyme is the same either way, and
// only a nucleus that espeak-ng's separators would split counts the fewer
// syllables without them.
template <typename Visit>
void scan_phonemes(std::string_view phonemes, Visit visit) {
  bool stress = false;
  bool in_nucleus = false;
  for (size_t at = 0; at < phonemes.size();) {
    std::string_view character = phonemes.substr(at, character_length(phonemes.substr(at)));
    at += character.size();
    Mark mark = mark_of(character);
    int nucleus = 0;
    if (mark == Mark::vowel && !in_nucleus) {
      nucleus = stress ? 1 : 2;
      stress = false;
    }
    if (mark == Mark::stress) stress = true;
    // A length mark ("ː") and the like go on with their vowel.
    if (mark == Mark::vowel) {
      in_nucleus = true;
    } else if (mark != Mark::other || first_code_point(character) < 0x2B0 || first_code_point(character) > 0x2FF) {
      in_nucleus = false;
    }
    visit(character, mark, nucleus);
  }
}

#ifdef VERSIFAX_SOUND
// espeak-ng's state is the process's own: one caller at a time, and the
// voice it was last given, so that it is only set again when it changes.
std::mutex espeak_lock;
bool espeak_started = false;
bool espeak_failed = false;
char espeak_voice[64] = "";

// espeak-ng is opened when the first text is heard, not linked: linked, its
// libraries cost every start of the program about 4 ms (a load of poet.txt
// took 7.8 ms against 3.5), which a run without rhyme must not pay.
constexpr char espeak_library[] = "libespeak-ng.so.1";

struct EspeakCalls {
  decltype(&espeak_Info) info = nullptr;
  decltype(&espeak_Initialize) initialize = nullptr;
  decltype(&espeak_SetVoiceByName) set_voice = nullptr;
  decltype(&espeak_TextToPhonemes) text_to_phonemes = nullptr;
};
EspeakCalls espeak;

// The call `name` of the opened library into `call`; false where it lacks it.
template <typename Call>
bool find_call(void* library, const char* name, Call* call) {
  void* found = dlsym(library, name);
  static_assert(sizeof found == sizeof *call, "a call's address is a pointer's size");
  std::memcpy(call, &found, sizeof found);
  return found != nullptr;
}

// espeak-ng finds a voice by its language's name only after reading every
// voice file it has (5 ms); its English voice, the default, opens at once by
// its file's name (0.3 ms), where this espeak-ng keeps it there.
constexpr char english_voice_file[] = "gmw/en";

bool set_voice(const char* voice) {
  if (std::strcmp(voice, "en") == 0 && espeak.set_voice(english_voice_file) == EE_OK) return true;
  return espeak.set_voice(voice) == EE_OK;
}

// Opens espeak-ng and starts it, once; whether it could be. REQUIRES:
// espeak_lock held.
bool start_espeak() {
  if (espeak_started) return !espeak_failed;
  espeak_started = true;
  void* library = dlopen(espeak_library, RTLD_NOW | RTLD_LOCAL);
  espeak_failed = library == nullptr || !find_call(library, "espeak_Info", &espeak.info) ||
                  !find_call(library, "espeak_Initialize", &espeak.initialize) ||
                  !find_call(library, "espeak_SetVoiceByName", &espeak.set_voice) ||
                  !find_call(library, "espeak_TextToPhonemes", &espeak.text_to_phonemes) ||
                  espeak.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) < 0;
  return !espeak_failed;
}
#endif

// Counted for the tests that a run without rhyme hears nothing.
std::atomic<int64_t> heard_count{0};

}  // namespace

int64_t texts_heard() { return heard_count.load(); }

bool sound_built() {
#ifdef VERSIFAX_SOUND
  return true;
#else
  return false;
#endif
}

bool sound_available() {
#ifdef VERSIFAX_SOUND
  std::lock_guard<std::mutex> guard(espeak_lock);
  return start_espeak();
#else
  return false;
#endif
}

bool sound_files(char* library, char* data, size_t room) {
#ifdef VERSIFAX_SOUND
  std::lock_guard<std::mutex> guard(espeak_lock);
  if (!start_espeak()) return false;
  // The library's file is the one its calls were found in.
  void* call;
  std::memcpy(&call, &espeak.initialize, sizeof call);
  Dl_info found;
  const char* data_path = nullptr;
  espeak.info(&data_path);
  if (dladdr(call, &found) == 0 || found.dli_fname == nullptr || data_path == nullptr ||
      std::strlen(found.dli_fname) >= room || std::strlen(data_path) >= room)
    return false;
  std::strcpy(library, found.dli_fname);
  std::strcpy(data, data_path);
  return true;
#else
  (void)library;
  (void)data;
  (void)room;
  return false;
#endif
}

int64_t hear(const char* voice, const char* text, char* out, size_t room) {
  heard_count.fetch_add(1);
#ifdef VERSIFAX_SOUND
  std::lock_guard<std::mutex> guard(espeak_lock);
  if (!start_espeak() || std::strlen(voice) >= sizeof espeak_voice) return -1;
  if (std::strcmp(voice, espeak_voice) != 0) {
    if (!set_voice(voice)) {
      espeak_voice[0] = '\0';
      return -1;
    }
    std::strcpy(espeak_voice, voice);
  }
  if (room == 0) return -1;
  size_t length = 0;
  const void* rest = *text == '\0' ? nullptr : text;
  // Each call gives one clause, up to a comma or a full stop, and moves on.
  while (rest != nullptr) {
    const void* before = rest;
    const char* clause = espeak.text_to_phonemes(&rest, espeakCHARS_UTF8, espeakPHONEMES_IPA | ('|' << 8));
    size_t clause_length = clause == nullptr ? 0 : std::strlen(clause);
    if (rest == before) break;
    if (clause_length == 0) continue;
    size_t gap = length == 0 ? 0 : 1;
    if (length + gap + clause_length + 1 > room) return -1;
    if (gap != 0) out[length++] = ' ';
    std::memcpy(out + length, clause, clause_length);
    length += clause_length;
  }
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

namespace {

// Where the rhyme of `phonemes` begins: at the last stressed nucleus, else
// at the last one; npos where there is none.
size_t rhyme_start(std::string_view phonemes) {
  size_t last_stressed = std::string_view::npos;
  size_t last_nucleus = std::string_view::npos;
  size_t offset = 0;
  scan_phonemes(phonemes, [&](std::string_view character, Mark, int nucleus) {
    if (nucleus != 0) last_nucleus = offset;
    if (nucleus == 1) last_stressed = offset;
    offset += character.size();
  });
  return last_stressed != std::string_view::npos ? last_stressed : last_nucleus;
}

}  // namespace

uint64_t rhyme_onset(std::string_view phonemes) {
  size_t at = rhyme_start(phonemes);
  if (at == std::string_view::npos) return 0;
  // Back over stress marks and the separators between phonemes, gathering
  // the consonants, up to a vowel (or the length mark after one), a space
  // or a pause, or the eighth byte.
  uint64_t onset = 0;
  int gathered = 0;
  while (at > 0) {
    size_t begin = at - 1;
    while (begin > 0 && (static_cast<unsigned char>(phonemes[begin]) & 0xC0) == 0x80) --begin;
    std::string_view character = phonemes.substr(begin, at - begin);
    at = begin;
    Mark mark = mark_of(character);
    if (mark == Mark::stress || character == "|") continue;
    char32_t code = first_code_point(character);
    bool modifier = code >= 0x2B0 && code <= 0x2FF;
    if (mark != Mark::other || modifier || gathered + static_cast<int>(character.size()) > 8) break;
    for (size_t k = character.size(); k-- > 0;)
      onset |= uint64_t{static_cast<unsigned char>(character[k])} << (8 * gathered++);
  }
  return onset;
}

Rhyme rhyme_of(std::string_view phonemes) {
  size_t start = rhyme_start(phonemes);
  Rhyme rhyme{};
  if (start == std::string_view::npos) return rhyme;
  bool full = false;
  scan_phonemes(phonemes.substr(start), [&](std::string_view character, Mark mark, int) {
    if (full || mark == Mark::stress || mark == Mark::boundary) return;
    if (static_cast<size_t>(rhyme.length) + character.size() > sizeof rhyme.text - 1) {
      full = true;  // cut at a whole character
      return;
    }
    std::memcpy(rhyme.text + rhyme.length, character.data(), character.size());
    rhyme.length += static_cast<int32_t>(character.size());
  });
  return rhyme;
}

int32_t syllables_of(std::string_view phonemes) {
  int32_t count = 0;
  scan_phonemes(phonemes, [&](std::string_view, Mark, int nucleus) { count += nucleus != 0 ? 1 : 0; });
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
