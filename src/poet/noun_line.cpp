// Noun and quality lines: the text before the first "(", the first gender
// marker in the order of the table, and the types between the slashes.

#include "poet/noun_line.h"

#include <algorithm>
#include <cstring>

#include "poet/poet.h"
#include "poet/types.h"
#include "support/session.h"

namespace {

// Markers in the order they are tried: the first one found decides.
const char* const gender_markers[6] = {"(he)", "(she)", "(it)", "(they)", "(i)", "(we)"};

// The gender marker that begins at `p`, a "(", as its bit, or 0. The
// markers differ in their second byte, but for "(i)" and "(it)", which the
// third tells apart; the comparison stops at the first byte that differs.
unsigned marker_at(const char* p) {
  unsigned g;
  switch (p[1]) {
    case 'h':
      g = 0;
      break;
    case 's':
      g = 1;
      break;
    case 'i':
      g = p[2] == 't' ? 2 : 4;
      break;
    case 't':
      g = 3;
      break;
    case 'w':
      g = 5;
      break;
    default:
      return 0;
  }
  const char* m = gender_markers[g];
  size_t k = 1;
  while (m[k] != '\0' && p[k] == m[k]) ++k;
  return m[k] == '\0' ? 1u << g : 0;
}

// Sorts type indices by insertion and drops repeats; returns how many stay.
int32_t sort_unique(int32_t* indices, int32_t count) {
  for (int32_t i = 1; i < count; ++i)
    for (int32_t j = i; j > 0 && indices[j - 1] > indices[j]; --j) std::swap(indices[j - 1], indices[j]);
  return static_cast<int32_t>(std::unique(indices, indices + count) - indices);
}

}  // namespace

NounLine parse_noun_line(Session* session, const char* line, NounEntry* entry, const TypeLookup& lookup) {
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
      markers |= marker_at(p);
    }
  }
  const char* end = p;
  auto gender = static_cast<Gender>(markers != 0 ? __builtin_ctz(markers) : 0);

  // A line without a marker may hold no "(" either: its text is then all of it.
  size_t text_length = static_cast<size_t>((first_paren != nullptr ? first_paren : end) - line);
  char* text = copy_text(session, &session->arena, line, text_length);
  NounLine read{text_length, markers != 0, slash_count >= 2};

  int64_t declared = slash_count - 1;
  if (declared < 1) {
    *entry = NounEntry{text, entry->inline_types, gender, 0, {}};
    return read;
  }
  // A line carries at most the types it declares: two fit in the record.
  int32_t* indices =
      declared <= 2 ? entry->inline_types : allocate_array<int32_t>(session, &session->arena, declared, nullptr);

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
  // Lines carry a few types, which an insertion sort orders fastest; a line
  // of many (hundreds of slashes) is sorted first, so that it stays n log n.
  if (stored > 16) std::sort(indices, indices + stored);
  stored = sort_unique(indices, stored);

  entry->text = text;
  entry->type_indices = indices;
  entry->gender = gender;
  entry->type_count = stored;
  return read;
}
