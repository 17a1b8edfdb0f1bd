// Noun and quality lines: the text before the first "(", the first gender
// marker in the order of the table, and the types between the slashes.

#include "poet/noun_line.h"

#include <algorithm>
#include <cstring>

#include "poet/poet.h"
#include "poet/types.h"
#include "support/messages.h"
#include "support/platform.h"
#include "support/tracked.h"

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
  quit_program(messages::it_went_wrong);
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
    write_text(messages::trouble_on_line);
    write_text(line);
    write_text("\n");
    reject_line(messages::couldnt_find_genda_of_noun);
  }
  Gender gender = __builtin_ctz(markers);

  size_t text_length = static_cast<size_t>(first_paren - line);
  auto text = static_cast<char*>(tracked_alloc(static_cast<int64_t>(text_length) + 1, nullptr));
  std::memcpy(text, line, text_length);
  text[text_length] = '\0';

  int64_t declared = slash_count - 1;
  if (declared < 1) reject_line(messages::no_types_found_for_verb);
  auto indices = tracked_array<int32_t>(declared, nullptr);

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
  // Ascending and distinct: a line that names a type twice carries it once.
  std::sort(indices, indices + stored);
  stored = static_cast<int32_t>(std::unique(indices, indices + stored) - indices);

  entry->text = text;
  entry->gender = gender;
  entry->type_count = stored;
  entry->type_indices = indices;
  entry->line_number = 0;
  entry->declared_type_count = static_cast<int32_t>(declared);
}
