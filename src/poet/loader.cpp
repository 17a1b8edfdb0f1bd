// The loader: reads the poet file whole, then runs the steps that turn its
// text into a vocabulary, each in a file of its own. Every step reads on
// past the faults it meets, so that one load finds them all.

#include "poet/loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "poet/forms.h"
#include "poet/poet.h"
#include "poet/sections.h"
#include "poet/templates.h"
#include "poet/types.h"
#include "support/messages.h"
#include "support/session.h"

namespace {

// The file must be sized, with its terminator, by a 32-bit count.
constexpr int64_t refused_file_size = INT32_MAX;

// The first block for a file that tells no size, such as a pipe: most poet
// files fit in it.
constexpr int64_t unsized_first_block = int64_t{64} << 10;

Load new_load(Session* session) {
  auto poet = allocate_array<PoetData>(session, &session->arena, 1, messages::couldnt_allocate_space_for_poet_data);
  *poet = PoetData{};
  return Load{poet, {}, {}, {}};
}

// A fault of the file as a whole, which ends the load: `error` is the
// system's errno, `size` the file's.
Load file_fault(Session* session, Load load, FaultKind kind, int error, int64_t size = 0) {
  Fault fault{kind};
  fault.error = error;
  fault.size = size;
  add_fault(session, &load.faults, fault);
  return load;
}

char* new_text_buffer(Session* session, int64_t size) {
  return static_cast<char*>(
      allocate(session, &session->scratch, size + 1, messages::trouble_allocating_data_to_read_poet_file));
}

// The composer draws new nouns until some verb fits them: make sure one can.
bool some_verb_fits(Session* session, const PoetData& poet) {
  bool* carried = carried_types(session, poet);
  return std::any_of(poet.verbs, poet.verbs + poet.verb_count,
                     [&](const VerbEntry& verb) { return carried[verb.subject_type] && carried[verb.object_type]; });
}

// Whether the `size` bytes at `text` begin as UTF-16 does: with its
// byte-order mark, or with two characters of ASCII, each beside a NUL byte.
Utf16 utf16_of(const char* text, int64_t size) {
  auto byte = [&](int64_t at) { return at < size ? static_cast<unsigned char>(text[at]) : 0xFFu; };
  auto ascii = [](unsigned c) { return c != 0 && c < 0x80; };
  if ((byte(0) == 0xFF && byte(1) == 0xFE) || (ascii(byte(0)) && byte(1) == 0 && ascii(byte(2)) && byte(3) == 0))
    return Utf16::little_endian;
  if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0 && ascii(byte(1)) && byte(2) == 0 && ascii(byte(3))))
    return Utf16::big_endian;
  return Utf16::none;
}

// Everything after the read: the text is a block of `size` bytes and a NUL.
Load build_poet(Session* session, Load load, char* text, int64_t size) {
  load.size = size;
  // A UTF-8 byte-order mark, which some editors write, is no part of the text.
  int64_t mark = size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  load.utf16 = utf16_of(text, size);
  if (mark > 0) {
    std::memmove(text, text + mark, static_cast<size_t>(size - mark) + 1);
    size -= mark;
  }
  if (auto nul = static_cast<const char*>(std::memchr(text, '\0', static_cast<size_t>(size)))) {
    load.nul_at = mark + (nul - text);
    load.nul_line = 1 + static_cast<int32_t>(std::count(static_cast<const char*>(text), nul, '\n'));
  }
  PoetData* poet = load.poet;
  load.lines = read_line_table(session, text);
  load.groups.repeats_a_type = allocate_array<bool>(session, &session->scratch, load.lines.line_count, nullptr);
  std::fill_n(load.groups.repeats_a_type, load.lines.line_count, false);
  TypeLookup lookup = discover_types(session, load.lines, poet);
  if (poet->type_count == 0) {
    add_fault(session, &load.faults, Fault{FaultKind::no_types});
    if (load.lines.line_count == 1 && load.lines.lines[0][0] == '\0') return load;  // the file holds no text
  }
  read_exclamations(session, &load);
  read_nouns(session, &load, lookup);
  read_verbs(session, &load, lookup);
  read_qualities(session, &load, lookup);
  read_voice(session, &load);
  prepare_phrase_forms(session, poet);
  const Faults& faults = load.faults;
  bool typed = std::none_of(faults.items, faults.items + faults.count,
                            [](const Fault& fault) { return loses_types(fault) || hides_a_section(fault); });
  // The check asks the verb index too, of every vocabulary whose entries
  // all have their types.
  if (typed) {
    poet->verb_index = build_verb_index(session, *poet);
    if (!some_verb_fits(session, *poet)) add_fault(session, &load.faults, Fault{FaultKind::no_verb_fits});
  }
  choose_line_writers(poet);
  return load;
}

}  // namespace

Load load_poet_file(Session* session, const char* path) {
  Load load = new_load(session);
  // The file is read with the system's own calls, which take nothing from the
  // heap, and closed however the read ends.
  struct OpenFile {
    int descriptor;
    ~OpenFile() {
      if (descriptor >= 0) close(descriptor);
    }
  } file{open(path, O_RDONLY)};
  if (file.descriptor < 0) return file_fault(session, load, FaultKind::cannot_open, errno);
  auto cannot_read = [&](int error) { return file_fault(session, load, FaultKind::cannot_read, error); };
  struct stat status;
  if (fstat(file.descriptor, &status) != 0) return cannot_read(errno);
  if (S_ISDIR(status.st_mode)) return cannot_read(EISDIR);
  // Every file is read to its end. A regular file tells its size, so its text
  // fits the first block, with a byte to spare for the read that meets the
  // end; a pipe or a device tells none, and its block doubles as it fills.
  bool sized = S_ISREG(status.st_mode);
  if (sized && status.st_size >= refused_file_size)
    return file_fault(session, load, FaultKind::too_large, 0, status.st_size);
  int64_t room = sized ? status.st_size + 1 : unsized_first_block;
  char* text = new_text_buffer(session, room);
  int64_t size = 0;
  for (;;) {
    if (size == room) {
      if (size >= refused_file_size) return file_fault(session, load, FaultKind::too_large, 0, size);
      // A file that told too small a size (as some of /proc do) grows as a pipe.
      room = std::min(std::max(2 * room, unsized_first_block), refused_file_size);
      char* larger = new_text_buffer(session, room);
      std::memcpy(larger, text, static_cast<size_t>(size));
      text = larger;  // the smaller block stays in the scratch until the load ends
    }
    ssize_t n = read(file.descriptor, text + size, static_cast<size_t>(room - size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return cannot_read(errno);
    if (n == 0) break;
    size += n;
  }
  text[size] = '\0';
  return build_poet(session, load, text, size);
}

Load load_poet_bytes(Session* session, const char* bytes, int64_t size) {
  Load load = new_load(session);
  if (size >= refused_file_size) return file_fault(session, load, FaultKind::too_large, 0, size);
  char* text = new_text_buffer(session, size);
  std::memcpy(text, bytes, static_cast<size_t>(size));
  text[size] = '\0';
  return build_poet(session, load, text, size);
}
