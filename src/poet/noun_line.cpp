// Noun and quality lines: the text before the first "(", the first gender
// marker in the order of the table, and the types between the slashes.

#include "poet/noun_line.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "poet/poet.h"
#include "poet/types.h"
#include "support/session.h"

namespace {

// The markers in Gender order, which is the order they are tried in: the
// first one found anywhere in the line decides.
constexpr std::string_view gender_markers[6] = {"(he)", "(she)", "(it)", "(they)", "(i)", "(we)"};

// The markers that stand in the line from its "(" at `open` on, bit g for
// marker g. A marker is compared only where the letter after the "(" is its
// own: a load of the dense vocabulary of scale 1000 takes 223 million
// instructions fewer than with every marker compared at every "(".
unsigned markers_from(const char* open) {
  unsigned found = 0;
  for (; open != nullptr; open = std::strchr(open + 1, '('))
    for (unsigned g = 0; g < 6; ++g)
      if (open[1] == gender_markers[g][1] &&
          std::strncmp(open, gender_markers[g].data(), gender_markers[g].size()) == 0)
        found |= 1u << g;
  return found;
}

}  // namespace

NounLine parse_noun_line(Session* session, const char* line, PhraseEntry* entry, const TypeLookup& lookup) {
  // A line without a marker may hold no "(" either: its text is then all of it.
  size_t text_length = std::strcspn(line, "(");
  unsigned markers = markers_from(line[text_length] == '(' ? line + text_length : nullptr);
  Gender gender = gender_he;
  while (markers != 0 && (markers & (1u << gender)) == 0) gender = static_cast<Gender>(gender + 1);
  const char* end = line + text_length + std::strlen(line + text_length);
  int64_t declared = std::count(line, end, '/') - 1;
  NounLine read{text_length, markers != 0, declared >= 1, declared};
  entry->text = copy_text(session, &session->arena, line, text_length);
  entry->length = static_cast<int32_t>(text_length);  // a line is shorter than the file, which is under 2 GB
  entry->gender = gender;
  entry->type_indices = &entry->inline_type;
  entry->type_count = 0;
  if (declared < 1) return read;
  // A line carries at most the types it declares: one fits in the record.
  int32_t* indices =
      declared <= 1 ? &entry->inline_type : allocate_array<int32_t>(session, &session->arena, declared, nullptr);

  // A type's name holds no slash inside, so the types a line carries are the
  // stretches between its neighbouring slashes.
  int32_t stored = 0;
  for (const char *first = std::strchr(line, '/'), *second; (second = std::strchr(first + 1, '/')) != nullptr;
       first = second) {
    int32_t found = find_type(lookup, std::string_view(first, static_cast<size_t>(second - first) + 1));
    if (found >= 0) indices[stored++] = found;
  }
  // Ascending and distinct: a line that names a type twice carries it once.
  std::sort(indices, indices + stored);
  entry->type_indices = indices;
  entry->type_count = static_cast<int32_t>(std::unique(indices, indices + stored) - indices);
  return read;
}
