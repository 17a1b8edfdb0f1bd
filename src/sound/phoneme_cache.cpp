#include "sound/phoneme_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "sound/poet_sound.h"
#include "sound/sound.h"
#include "sound/string_table.h"
#include "support/session.h"

namespace {

constexpr char cache_format[] = "versifax phonemes 1";

// A larger file is begun afresh: the phonemes of a thousand texts take
// about 100 KB, so this holds those of more vocabularies than anyone keeps.
constexpr int64_t most_cache_bytes = int64_t{16} << 20;

// The longest name of espeak-ng's library or data folder kept.
constexpr size_t most_path_bytes = 4096;

// The stamp of the espeak-ng whose library is the file `library` and whose
// data is the folder `data`, in the session's scratch: the size, time of
// change and inode of the library, of the data's phonemes, of the data
// folder (whose time changes as a dictionary is compiled into it) and of the
// dynamic linker's cache (rewritten as libraries are installed, which may
// put another espeak-ng first), and the environment that chooses which
// library and data espeak-ng opens.
const char* stamp_of(Session* session, const char* library, const char* data) {
  const char* library_path = std::getenv("LD_LIBRARY_PATH");
  const char* data_path = std::getenv("ESPEAK_DATA_PATH");
  if (library_path == nullptr) library_path = "";
  if (data_path == nullptr) data_path = "";
  // Each file's three numbers take at most 73 bytes.
  size_t room = 4 * 80 + std::strlen(library_path) + std::strlen(data_path) + 2;
  auto stamp = static_cast<char*>(allocate(session, &session->scratch, static_cast<int64_t>(room), nullptr));
  size_t length = 0;
  auto add_file = [&](const char* name, const char* within) {
    struct stat status {};
    char path[2 * most_path_bytes + 16];
    std::snprintf(path, sizeof path, "%s%s", name, within);
    if (stat(path, &status) != 0) status = {};
    int written = std::snprintf(stamp + length, room - length, "%jd.%09ld %jd %ju;",
                                static_cast<intmax_t>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec,
                                static_cast<intmax_t>(status.st_size), static_cast<uintmax_t>(status.st_ino));
    length = std::min(length + static_cast<size_t>(std::max(written, 0)), room - 1);
  };
  add_file(library, "");
  add_file(data, "/phondata");
  add_file(data, "");
  add_file("/etc/ld.so.cache", "");
  std::snprintf(stamp + length, room - length, "%s;%s", library_path, data_path);
  return stamp;
}

// The bytes of the regular file `path`, NUL-terminated, in the session's
// scratch, and their number at `size`; null where it cannot be read or holds
// more than most_cache_bytes.
char* read_file(Session* session, const char* path, int64_t* size) {
  int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return nullptr;
  struct stat status;
  char* bytes = nullptr;
  if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size < most_cache_bytes) {
    bytes = static_cast<char*>(allocate(session, &session->scratch, status.st_size + 1, nullptr));
    *size = 0;
    while (*size < status.st_size) {
      ssize_t n = read(file, bytes + *size, static_cast<size_t>(status.st_size - *size));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a file cut short while it is read keeps what was read
      *size += n;
    }
    bytes[*size] = '\0';
  }
  close(file);
  return bytes;
}

// The NUL-terminated fields of bytes[at, end) in turn: next() gives the
// field at `at` and moves past it, or null where no whole field is left.
struct Fields {
  const char* at;
  const char* end;
  const char* next() {
    auto nul = static_cast<const char*>(std::memchr(at, '\0', static_cast<size_t>(end - at)));
    if (nul == nullptr) return nullptr;
    const char* field = at;
    at = nul + 1;
    return field;
  }
};

// Writes `size` bytes to the descriptor `file`; whether they all went.
bool write_all(int file, const char* bytes, int64_t size) {
  while (size > 0) {
    ssize_t n = write(file, bytes, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= n;
  }
  return true;
}

}  // namespace

PhonemeCache read_phoneme_cache(Session* session, const char* path, const char* voice, const SoundTexts& texts,
                                const char** phonemes) {
  int64_t size = 0;
  const char* bytes = read_file(session, path, &size);
  if (bytes == nullptr) return PhonemeCache{nullptr, 0};
  Fields fields{bytes, bytes + size};
  const char* format = fields.next();
  const char* library = fields.next();
  const char* data = fields.next();
  const char* stamp = fields.next();
  if (stamp == nullptr || std::strcmp(format, cache_format) != 0 ||
      std::strcmp(stamp, stamp_of(session, library, data)) != 0)
    return PhonemeCache{nullptr, 0};
  StringTable table = new_string_table(session, texts.count);
  for (int32_t k = 0; k < texts.count; ++k)
    *find_slot(&table, texts.texts[k]) = StringTable::Slot{texts.texts[k], std::strlen(texts.texts[k]), k};
  PhonemeCache cache{fields.at, 0};
  for (;;) {
    const char* record_voice = fields.next();
    const char* text = fields.next();
    const char* heard = fields.next();
    if (heard == nullptr) break;  // a record cut short ends what is taken
    cache.size = fields.at - cache.records;
    if (std::strcmp(record_voice, voice) != 0) continue;
    StringTable::Slot* slot = find_slot(&table, text);
    if (slot->text != nullptr && phonemes[slot->index] == nullptr) phonemes[slot->index] = heard;
  }
  return cache;
}

void write_phoneme_cache(Session* session, const char* path, const PhonemeCache& cache, const char* voice,
                         const SoundTexts& texts, const char* const* phonemes, const bool* heard) {
  char library[most_path_bytes], data[most_path_bytes];
  if (!sound_files(library, data, sizeof library)) return;
  const char* stamp = stamp_of(session, library, data);
  const char* head[] = {cache_format, library, data, stamp};
  int64_t size = 0;
  for (const char* field : head) size += static_cast<int64_t>(std::strlen(field)) + 1;
  int64_t added = 0;
  for (int32_t k = 0; k < texts.count; ++k)
    if (heard[k])
      added += static_cast<int64_t>(std::strlen(voice) + std::strlen(texts.texts[k]) + std::strlen(phonemes[k])) + 3;
  int64_t kept = size + cache.size + added <= most_cache_bytes ? cache.size : 0;
  size += kept + added;
  auto bytes = static_cast<char*>(allocate(session, &session->scratch, size, nullptr));
  char* out = bytes;
  auto put = [&](const char* field, size_t length) {
    std::memcpy(out, field, length);
    out += length;
  };
  for (const char* field : head) put(field, std::strlen(field) + 1);
  if (kept > 0) put(cache.records, static_cast<size_t>(kept));
  for (int32_t k = 0; k < texts.count; ++k)
    if (heard[k])
      for (const char* field : {voice, texts.texts[k], phonemes[k]}) put(field, std::strlen(field) + 1);
  size_t path_length = std::strlen(path);
  auto beside =
      static_cast<char*>(allocate(session, &session->scratch, static_cast<int64_t>(path_length) + 8, nullptr));
  std::memcpy(beside, path, path_length);
  std::memcpy(beside + path_length, ".XXXXXX", 8);
  int file = mkstemp(beside);
  if (file < 0) return;
  bool written = write_all(file, bytes, size);
  if (close(file) != 0) written = false;
  if (!written || rename(beside, path) != 0) unlink(beside);
}
