#include "sound/phoneme_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound/poet_sound.h"
#include "sound/sound.h"
#include "sound/string_table.h"
#include "support/session.h"

namespace {

constexpr char cache_format[] = "versifax phonemes 2";

// A file of this size or more is begun afresh: the phonemes of a thousand
// texts take about 100 KB, so this holds those of more vocabularies than
// anyone keeps.
constexpr int64_t most_cache_bytes = int64_t{16} << 20;

// The longest name of espeak-ng's library or data folder kept.
constexpr size_t most_path_bytes = 4096;

uint64_t fnv1a(const void* bytes, size_t size, uint64_t hash = 14695981039346656037u) {
  for (size_t k = 0; k < size; ++k) hash = (hash ^ static_cast<const unsigned char*>(bytes)[k]) * 1099511628211u;
  return hash;
}

// What tells one version of a file from another: its time of change, size
// and inode (a package's new file is a new inode).
uint64_t file_hash(const struct stat& status, uint64_t hash = 14695981039346656037u) {
  const int64_t numbers[] = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_size,
                             static_cast<int64_t>(status.st_ino)};
  return fnv1a(numbers, sizeof numbers, hash);
}

uint64_t path_hash(const char* path) {
  struct stat status {};
  if (stat(path, &status) != 0) status = {};
  return file_hash(status);
}

// The entries of the folder `data`, each by its name and file_hash, in any
// order: espeak-ng may compile a dictionary into it in place, which changes
// that file only. Its parent, which changes as other libraries come and go,
// is no part of it.
uint64_t folder_hash(const char* data) {
  DIR* folder = opendir(data);
  if (folder == nullptr) return 0;
  uint64_t sum = 0;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat status {};
    if (fstatat(dirfd(folder), entry->d_name, &status, 0) != 0) status = {};
    sum += file_hash(status, fnv1a(entry->d_name, std::strlen(entry->d_name)));
  }
  closedir(folder);
  return sum;
}

// The stamp of the espeak-ng whose library is the file `library` and whose
// data is the folder `data`, in the session's scratch: the versions of the
// library, of every file of its data, of a data folder in the home folder
// (which espeak-ng prefers where it is) and of the dynamic linker's cache
// (rewritten as libraries are installed, which may put another espeak-ng
// first), and the environment that chooses which library and data it opens.
const char* stamp_of(Session* session, const char* library, const char* data) {
  const char* library_path = std::getenv("LD_LIBRARY_PATH");
  const char* data_path = std::getenv("ESPEAK_DATA_PATH");
  const char* home = std::getenv("HOME");
  char home_data[most_path_bytes + 32];
  std::snprintf(home_data, sizeof home_data, "%s/espeak-ng-data", home != nullptr ? home : "");
  if (library_path == nullptr) library_path = "";
  if (data_path == nullptr) data_path = "";
  // Four numbers of 16 hexadecimal digits and their separators.
  size_t room = 4 * 17 + std::strlen(library_path) + std::strlen(data_path) + 2;
  auto stamp = static_cast<char*>(allocate(session, &session->scratch, static_cast<int64_t>(room), nullptr));
  std::snprintf(stamp, room, "%016" PRIx64 ";%016" PRIx64 ";%016" PRIx64 ";%016" PRIx64 ";%s;%s", path_hash(library),
                folder_hash(data), path_hash(home_data), path_hash("/etc/ld.so.cache"), library_path, data_path);
  return stamp;
}

// The seal of a cache's records: their bytes and their hash, so that a file
// cut short or changed by anything but this program is heard past whole.
void write_seal(const char* records, int64_t size, char* seal, size_t room) {
  std::snprintf(seal, room, "%" PRId64 " %016" PRIx64, size, fnv1a(records, static_cast<size_t>(size)));
}

// The bytes of the regular file `path`, NUL-terminated, in the session's
// scratch, and their number at `size`; null where it cannot be read or holds
// most_cache_bytes or more. A FIFO or a device is not waited on.
char* read_file(Session* session, const char* path, int64_t* size) {
  struct OpenFile {
    int descriptor;
    ~OpenFile() {
      if (descriptor >= 0) close(descriptor);
    }
  } file{open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat status;
  if (file.descriptor < 0 || fstat(file.descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size >= most_cache_bytes)
    return nullptr;
  auto bytes = static_cast<char*>(allocate(session, &session->scratch, status.st_size + 1, nullptr));
  *size = 0;
  while (*size < status.st_size) {
    ssize_t n = read(file.descriptor, bytes + *size, static_cast<size_t>(status.st_size - *size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a file cut short meanwhile fails its seal
    *size += n;
  }
  bytes[*size] = '\0';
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

// Copies `size` bytes to `out`; returns the end of the copy.
char* put(char* out, const char* bytes, size_t size) {
  std::memcpy(out, bytes, size);
  return out + size;
}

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
  const char* seal = fields.next();
  if (seal == nullptr || std::strcmp(format, cache_format) != 0 || std::strlen(library) >= most_path_bytes ||
      std::strlen(data) >= most_path_bytes || std::strcmp(stamp, stamp_of(session, library, data)) != 0)
    return PhonemeCache{nullptr, 0};
  PhonemeCache cache{fields.at, bytes + size - fields.at};
  char records_seal[48];
  write_seal(cache.records, cache.size, records_seal, sizeof records_seal);
  if (std::strcmp(seal, records_seal) != 0) return PhonemeCache{nullptr, 0};
  StringTable table = new_string_table(session, texts.count);
  for (int32_t k = 0; k < texts.count; ++k)
    *find_slot(&table, texts.texts[k]) = StringTable::Slot{texts.texts[k], std::strlen(texts.texts[k]), k};
  for (;;) {
    const char* record_voice = fields.next();
    const char* text = fields.next();
    const char* kept = fields.next();
    if (kept == nullptr) break;
    if (std::strcmp(record_voice, voice) != 0) continue;
    StringTable::Slot* slot = find_slot(&table, text);
    if (slot->text != nullptr && phonemes[slot->index] == nullptr) phonemes[slot->index] = kept;
  }
  return cache;
}

void write_phoneme_cache(Session* session, const char* path, const PhonemeCache& cache, const char* voice,
                         const SoundTexts& texts, const char* const* phonemes, const bool* heard) {
  char library[most_path_bytes], data[most_path_bytes];
  if (!sound_files(library, data, sizeof library)) return;
  const char* stamp = stamp_of(session, library, data);
  // The records are gathered first, for the seal the head carries before them.
  int64_t added = 0;
  for (int32_t k = 0; k < texts.count; ++k)
    if (heard[k])
      added += static_cast<int64_t>(std::strlen(voice) + std::strlen(texts.texts[k]) + std::strlen(phonemes[k])) + 3;
  int64_t head_most = static_cast<int64_t>(sizeof cache_format + 2 * most_path_bytes + std::strlen(stamp) + 50);
  int64_t kept = head_most + cache.size + added < most_cache_bytes ? cache.size : 0;
  int64_t size = kept + added;
  auto records = static_cast<char*>(allocate(session, &session->scratch, size, nullptr));
  char* out = records;
  if (kept > 0) out = put(out, cache.records, static_cast<size_t>(kept));
  for (int32_t k = 0; k < texts.count; ++k)
    if (heard[k])
      for (const char* field : {voice, texts.texts[k], phonemes[k]}) out = put(out, field, std::strlen(field) + 1);
  char seal[48];
  write_seal(records, size, seal, sizeof seal);
  size_t path_length = std::strlen(path);
  auto beside =
      static_cast<char*>(allocate(session, &session->scratch, static_cast<int64_t>(path_length) + 8, nullptr));
  put(put(beside, path, path_length), ".XXXXXX", 8);
  int file = mkostemp(beside, O_CLOEXEC);
  if (file < 0) return;
  bool written = true;
  for (const char* field : {cache_format, static_cast<const char*>(library), static_cast<const char*>(data), stamp,
                            static_cast<const char*>(seal)})
    written = written && write_all(file, field, static_cast<int64_t>(std::strlen(field)) + 1);
  written = written && write_all(file, records, size);
  if (close(file) != 0) written = false;
  if (!written || rename(beside, path) != 0) unlink(beside);
}
