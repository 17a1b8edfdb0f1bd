// Noun and quality lines: a phrase, a gender marker and a list of types.

#include <algorithm>
#include <cstring>

#include "poet/poet.h"
#include "support/support.h"

const PronounTable pronoun_table = {{
    "he",      "she",     "it",     "they",       "i",      "we",         // subject
    "him",     "her",     "it",     "them",       "me",     "us",         // object
    "his",     "her",     "its",    "their",      "my",     "our",        // possessive
    "himself", "herself", "itself", "themselves", "myself", "ourselves",  // reflexive
}};

namespace {

// Markers in the order they are tried: the first one found decides.
const char* const gender_markers[6] = {"(he)", "(she)", "(it)", "(they)", "(i)", "(we)"};

[[noreturn]] void reject_line(const char* message) {
  write_text(message);
  quit_program("It went wrong\n");
}

// The gender markers that begin at `p`, one bit each.
unsigned markers_at(const char* p) {
  unsigned found = 0;
  for (unsigned g = 0; g < 6; ++g) {
    const char* m = gender_markers[g];
    size_t k = 1;  // p[0] is the "(" that every marker begins with
    while (m[k] != '\0' && p[k] == m[k]) ++k;
    found |= static_cast<unsigned>(m[k] == '\0') << g;
  }
  return found;
}

// Sorts the few type indices of a line and drops repeats; returns how many stay.
int32_t sort_unique(int32_t* indices, int32_t count) {
  if (count > 16) {
    std::sort(indices, indices + count);
  } else {
    for (int32_t i = 1; i < count; ++i)
      for (int32_t j = i; j > 0 && indices[j - 1] > indices[j]; --j) std::swap(indices[j - 1], indices[j]);
  }
  return static_cast<int32_t>(std::unique(indices, indices + count) - indices);
}

}  // namespace

void parse_noun_line(const char* line, NounEntry* entry, const TypeLookup& lookup) {
  // One walk finds the first "(", every gender marker (each begins with "(")
  // and the slashes; the first few slashes are kept to spare a second walk.
  constexpr int kept_slashes = 16;
  const char* slashes[kept_slashes];
  int64_t slash_count = 0;
  const char* first_paren = nullptr;
  unsigned markers = 0;
  // The phrase before the first "(" seldom holds a slash: skip to either at once.
  const char* p = line + std::strcspn(line, "/(");
  for (; *p != '\0'; ++p) {
    if (*p == '/') {
      if (slash_count < kept_slashes) slashes[slash_count] = p;
      ++slash_count;
    } else if (*p == '(') {
      if (first_paren == nullptr) first_paren = p;
      markers |= markers_at(p);
    }
  }
  const char* end = p;
  if (markers == 0) {
    write_text("Trouble on line:\n");
    write_text(line);
    write_text("\n");
    reject_line("Couldnt find genda of noun\n");
  }
  Gender gender = __builtin_ctz(markers);

  size_t text_length = static_cast<size_t>(first_paren - line);
  auto text = static_cast<char*>(tracked_alloc(static_cast<int64_t>(text_length) + 1, nullptr));
  std::memcpy(text, line, text_length);
  text[text_length] = '\0';

  int64_t declared = slash_count - 1;
  if (declared < 1) reject_line("No types found for verb\b");
  auto indices = static_cast<int32_t*>(tracked_alloc(declared * static_cast<int64_t>(sizeof(int32_t)), nullptr));

  // A type's name holds no slash inside, so the types a line carries are the
  // stretches between its neighbouring slashes.
  int32_t stored = 0;
  const char* first = slashes[0];
  for (int64_t k = 1; k < slash_count; ++k) {
    const char* second =
        k < kept_slashes ? slashes[k]
                         : static_cast<const char*>(std::memchr(first + 1, '/', static_cast<size_t>(end - first - 1)));
    int32_t found = find_type(lookup, std::string_view(first, static_cast<size_t>(second - first) + 1));
    if (found >= 0) indices[stored++] = found;
    first = second;
  }
  stored = sort_unique(indices, stored);

  entry->text = text;
  entry->gender = gender;
  entry->type_count = stored;
  entry->type_indices = indices;
  entry->line_number = 0;
  entry->declared_type_count = static_cast<int32_t>(declared);
}

char* duplicate_string(const char* text) {
  size_t length = std::strlen(text);
  auto copy = static_cast<char*>(tracked_alloc(static_cast<int64_t>(length) + 1, nullptr));
  std::memcpy(copy, text, length + 1);
  return copy;
}
