// The loader: reads the poet file whole, then runs the steps that turn its
// text into a vocabulary, each in a file of its own.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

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

PoetData* new_poet_data() {
  auto poet = tracked_array<PoetData>(1, messages::couldnt_allocate_space_for_poet_data);
  *poet = PoetData{};
  return poet;
}

char* new_text_buffer(int64_t size) {
  if (size < 0 || size >= refused_file_size) fail_load(messages::trouble_reading_poet_file);
  return static_cast<char*>(tracked_alloc(size + 1, messages::trouble_allocating_data_to_read_poet_file));
}

// The composer draws new nouns until some verb fits them: make sure one can.
void check_some_verb_fits(const PoetData* poet) {
  auto carried = tracked_array<bool>(poet->type_count, nullptr);
  std::fill_n(carried, poet->type_count, false);
  for (int32_t i = 0; i < poet->noun_count; ++i)
    for (int32_t k = 0; k < poet->nouns[i].type_count; ++k) carried[poet->nouns[i].type_indices[k]] = true;
  bool fits = false;
  for (int32_t i = 0; i < poet->verb_count && !fits; ++i)
    fits = carried[poet->verbs[i].subject_type] && carried[poet->verbs[i].object_type];
  if (!fits) fail_load(messages::no_verb_fits_any_pair_of_nouns);
  tracked_free(carried);
}

// Everything after the read: the text is a tracked block of size + 1 bytes.
PoetData* build_poet(PoetData* poet, char* text) {
  LineTable table = read_line_table(text);
  poet->lines = table;
  TypeLookup lookup = discover_types(table, poet);
  read_exclamations(table, poet);
  read_nouns(table, lookup, poet);
  read_verbs(table, lookup, poet);
  poet->verb_index = build_verb_index(poet->verbs, poet->verb_count, poet->type_count, poet->nouns, poet->noun_count);
  read_qualities(table, lookup, poet);
  choose_line_writers(poet);
  check_some_verb_fits(poet);
  return poet;
}

}  // namespace

PoetData* load_poet(const char* file_name) {
  PoetData* poet = new_poet_data();
  // The file is read with the system's own calls, which take nothing from the
  // heap. It is left open on a failed read: the program ends at once.
  int file = open(file_name, O_RDONLY);
  if (file < 0) fail_load(messages::unable_to_open_poet_file);
  int64_t size = lseek(file, 0, SEEK_END);
  if (size < 0) fail_load(messages::trouble_reading_poet_file);
  char* text = new_text_buffer(size);
  if (lseek(file, 0, SEEK_SET) != 0) fail_load(messages::trouble_reading_poet_file);
  // A read may return less than was asked (a signal, or the system's limit
  // per call): the rest is read on, and an early end fails.
  for (int64_t got = 0; got < size;) {
    ssize_t n = read(file, text + got, static_cast<size_t>(size - got));
    if (n <= 0) fail_load(messages::trouble_reading_poet_file);
    got += n;
  }
  text[size] = '\0';
  close(file);
  return build_poet(poet, text);
}

PoetData* load_poet_bytes(const char* bytes, int64_t size) {
  PoetData* poet = new_poet_data();
  char* text = new_text_buffer(size);
  std::memcpy(text, bytes, static_cast<size_t>(size));
  text[size] = '\0';
  return build_poet(poet, text);
}
