// The loader: reads the poet file whole, then runs the steps that turn its
// text into a vocabulary, each in a file of its own.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "poet/faults.h"
#include "poet/findings.h"
#include "poet/line_table.h"
#include "poet/poet.h"
#include "poet/sections.h"
#include "poet/templates.h"
#include "poet/types.h"
#include "support/messages.h"
#include "support/tracked.h"

namespace {

// The file must be sized, with its terminator, by a 32-bit count.
constexpr int64_t refused_file_size = INT32_MAX;

PoetData* new_poet_data(Session* session) {
  auto poet = tracked_array<PoetData>(session, 1, messages::couldnt_allocate_space_for_poet_data);
  *poet = PoetData{};
  return poet;
}

char* new_text_buffer(Session* session, int64_t size, Findings* report, const char* file_name) {
  if (size >= refused_file_size) fault_too_large(session, report, file_name, size);
  return static_cast<char*>(tracked_alloc(session, size + 1, messages::trouble_allocating_data_to_read_poet_file));
}

// The composer draws new nouns until some verb fits them: make sure one can.
void check_some_verb_fits(Session* session, const PoetData* poet, Findings* report) {
  auto carried = tracked_array<bool>(session, poet->type_count, nullptr);
  std::fill_n(carried, poet->type_count, false);
  for (int32_t i = 0; i < poet->noun_count; ++i)
    for (int32_t k = 0; k < poet->nouns[i].type_count; ++k) carried[poet->nouns[i].type_indices[k]] = true;
  bool fits = false;
  for (int32_t i = 0; i < poet->verb_count && !fits; ++i) {
    const VerbEntry& verb = poet->verbs[i];
    fits = verb.subject_type >= 0 && carried[verb.subject_type] && carried[verb.object_type];
  }
  if (!fits) fault_no_verb_fits(session, report, poet);
  tracked_free(session, carried);
}

// Everything after the read: the text is a tracked block of `size` bytes and
// a NUL. A load for -C reads on past the faults that leave the rest
// readable, and ends the check after the sections when one cannot be read.
PoetData* build_poet(Session* session, PoetData* poet, char* text, int64_t size, Findings* report) {
  // A UTF-8 byte-order mark, which some editors write, is no part of the text.
  if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    std::memmove(text, text + 3, static_cast<size_t>(size - 3) + 1);
    size -= 3;
  }
  if (report != nullptr) {
    auto nul = static_cast<const char*>(std::memchr(text, '\0', static_cast<size_t>(size)));
    if (nul != nullptr) note_nul(session, report, text, nul - text, size);
  }
  LineTable table = read_line_table(session, text);
  poet->lines = table;
  TypeLookup lookup = discover_types(session, table, poet, report);
  read_exclamations(session, table, poet, report);
  read_nouns(session, table, lookup, poet, report);
  read_verbs(session, table, lookup, poet, report);
  // The index serves the composer, which never runs after a load for -C.
  if (report == nullptr)
    poet->verb_index =
        build_verb_index(session, poet->verbs, poet->verb_count, poet->type_count, poet->nouns, poet->noun_count);
  read_qualities(session, table, lookup, poet, report);
  choose_line_writers(poet);
  if (report != nullptr && report->sections_unreadable) end_check(session, report);
  check_some_verb_fits(session, poet, report);
  return poet;
}

}  // namespace

PoetData* load_poet(Session* session, const char* file_name, Findings* report) {
  PoetData* poet = new_poet_data(session);
  // The file is read with the system's own calls, which take nothing from the
  // heap, and closed however the read ends.
  struct OpenFile {
    int descriptor;
    ~OpenFile() {
      if (descriptor >= 0) close(descriptor);
    }
  } file{open(file_name, O_RDONLY)};
  if (file.descriptor < 0) fault_cannot_open(session, report, file_name, errno);
  struct stat status;
  if (fstat(file.descriptor, &status) != 0) fault_cannot_read(session, report, file_name, errno);
  if (S_ISDIR(status.st_mode)) fault_cannot_read(session, report, file_name, EISDIR);
  int64_t size = lseek(file.descriptor, 0, SEEK_END);
  if (size < 0) fault_cannot_read(session, report, file_name, errno);
  char* text = new_text_buffer(session, size, report, file_name);
  if (lseek(file.descriptor, 0, SEEK_SET) != 0) fault_cannot_read(session, report, file_name, errno);
  // A read may return less than was asked (a signal, or the system's limit
  // per call): the rest is read on, and an early end fails.
  for (int64_t got = 0; got < size;) {
    ssize_t n = read(file.descriptor, text + got, static_cast<size_t>(size - got));
    if (n <= 0) fault_cannot_read(session, report, file_name, n < 0 ? errno : 0);
    got += n;
  }
  text[size] = '\0';
  return build_poet(session, poet, text, size, report);
}

PoetData* load_poet_bytes(Session* session, const char* bytes, int64_t size, Findings* report) {
  PoetData* poet = new_poet_data(session);
  char* text = new_text_buffer(session, size, report, "the poet file");
  std::memcpy(text, bytes, static_cast<size_t>(size));
  text[size] = '\0';
  return build_poet(session, poet, text, size, report);
}
