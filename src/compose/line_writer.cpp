// The two writers of a line: by the five replacements, which is the rule,
// and by copying prepared pieces in one pass, for the verbs where the
// loader has shown that both give the same bytes (with it a line takes 46%
// fewer instructions on examples/poet.txt, 31% on a sparse vocabulary).

#include <algorithm>
#include <cstring>
#include <string>

#include "compose/compose.h"

size_t write_line_by_replacements(char* line, size_t room, const char* exclamation, const char* template_text,
                                  const Fillers& fillers, int32_t width) {
  size_t template_length = std::strlen(template_text);
  size_t exclamation_length = exclamation != nullptr ? std::strlen(exclamation) : 0;
  size_t needed = template_length + 3;
  if (exclamation != nullptr) needed += exclamation_length + 1;
  if (needed > room) return 0;
  char* out = line;
  if (exclamation != nullptr) {
    out = append(out, exclamation, exclamation_length);
    *out++ = ' ';
  }
  out = append(out, template_text, template_length);
  std::memcpy(out, ",\n", 3);
  for (int32_t k = 0; k < 5; ++k)
    if (!replace_placeholder(placeholder_names[k], fillers.texts[k], line, room)) return 0;
  size_t length = capitalise(line, std::strlen(line), room);
  return length == 0 ? 0 : wrap_lines(line, length, width, room);
}

size_t write_line_in_one_pass(char* line, size_t room, const char* exclamation, const char* template_text,
                              const TemplatePiece* pieces, const Fillers& fillers, int32_t width) {
  int64_t counts[5] = {};
  int64_t template_length = 0;
  int64_t longest = 0;  // the line with every placeholder or its filler, whichever is longer
  for (const TemplatePiece* piece = pieces;; ++piece) {
    template_length += piece->literal_length;
    longest += piece->literal_length;
    if (piece->placeholder == template_end) break;
    ++counts[piece->placeholder];
    int64_t name = placeholder_length(static_cast<int32_t>(piece->placeholder));
    template_length += name;
    longest += std::max(name, static_cast<int64_t>(fillers.lengths[piece->placeholder]));
  }
  size_t exclamation_length = exclamation != nullptr ? std::strlen(exclamation) : 0;
  int64_t around = 2 + (exclamation != nullptr ? static_cast<int64_t>(exclamation_length) + 1 : 0);
  // The length the text has after each kind of replacement: the
  // replacements refuse a line as soon as a growing one reaches the room,
  // though later ones may shrink it again. No text between is longer than
  // `longest`, so a line of that length that fits is never refused.
  if (longest + around >= static_cast<int64_t>(room)) {
    int64_t length = template_length + around;
    if (length + 1 > static_cast<int64_t>(room)) return 0;
    for (int32_t k = 0; k < 5; ++k) {
      int64_t growth = static_cast<int64_t>(fillers.lengths[k]) - placeholder_length(k);
      length += counts[k] * growth;
      if (counts[k] > 0 && growth > 0 && length >= static_cast<int64_t>(room)) return 0;
    }
  }
  char* out = line;
  if (exclamation != nullptr) {
    out = append(out, exclamation, exclamation_length);
    *out++ = ' ';
  }
  const char* in = template_text;
  for (const TemplatePiece* piece = pieces;; ++piece) {
    out = append(out, in, piece->literal_length);
    in += piece->literal_length;
    if (piece->placeholder == template_end) break;
    out = append(out, fillers.texts[piece->placeholder], fillers.lengths[piece->placeholder]);
    in += placeholder_length(static_cast<int32_t>(piece->placeholder));
  }
  std::memcpy(out, ",\n", 3);
  size_t written = capitalise(line, static_cast<size_t>(out + 2 - line), room);
  return written == 0 ? 0 : wrap_lines(line, written, width, room);
}
