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

}  // namespace

void parse_noun_line(const char* line, NounEntry* entry, const TypeLookup& lookup) {
  std::string_view view(line);
  Gender gender = 0;
  while (gender < 6 && view.find(gender_markers[gender]) == std::string_view::npos) ++gender;
  if (gender == 6) {
    write_text("Trouble on line:\n");
    write_text(line);
    write_text("\n");
    reject_line("Couldnt find genda of noun\n");
  }

  size_t text_length = view.find('(');
  if (text_length == std::string_view::npos) reject_line("Couldnt get noun string\n");
  auto text = static_cast<char*>(tracked_alloc(static_cast<int64_t>(text_length) + 1, nullptr));
  std::memcpy(text, line, text_length);
  text[text_length] = '\0';

  int64_t declared = std::count(view.begin(), view.end(), '/') - 1;
  if (declared < 1) reject_line("No types found for verb\b");
  auto indices = static_cast<int32_t*>(tracked_alloc(declared * static_cast<int64_t>(sizeof(int32_t)), nullptr));

  // A type's name holds no slash inside, so the types a line carries are the
  // stretches between its neighbouring slashes.
  int32_t stored = 0;
  size_t first = view.find('/');
  for (size_t second; (second = view.find('/', first + 1)) != std::string_view::npos; first = second) {
    auto found = lookup.find(view.substr(first, second - first + 1));
    if (found != lookup.end()) indices[stored++] = found->second;
  }
  std::sort(indices, indices + stored);
  stored = static_cast<int32_t>(std::unique(indices, indices + stored) - indices);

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
