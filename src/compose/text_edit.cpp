// In-place edits of a composed line: placeholder substitution and wrapping.

#include <cstring>
#include <vector>

#include "compose/compose.h"
#include "driver/driver.h"

bool replace_placeholder(const char* placeholder, const char* replacement, char* text, size_t room) {
  size_t p = std::strlen(placeholder);
  size_t r = std::strlen(replacement);
  char* match = std::strstr(text, placeholder);
  if (match == nullptr) return true;
  // Each replacement is searched again from its second character, so one that
  // holds the placeholder there would grow the text without end.
  if (r > 1 && std::strstr(replacement + 1, placeholder) != nullptr) return false;
  size_t length = std::strlen(text);
  while (match != nullptr) {
    size_t at = static_cast<size_t>(match - text);
    if (r > p) {
      if (length + (r - p) >= room) return false;
      std::memmove(match + r, match + p, length - at - p + 1);
      length += r - p;
    } else if (r < p) {
      std::memmove(match + r, match + p, length - at - p + 1);
      length -= p - r;
    }
    std::memcpy(match, replacement, r);
    // The search goes on one past the match, which an empty replacement at
    // the very end leaves beyond the terminator.
    match = at < length ? std::strstr(match + 1, placeholder) : nullptr;
  }
  return true;
}

bool wrap_lines(char* line, size_t room) {
  int64_t width = chars_per_line;
  int64_t length = static_cast<int64_t>(std::strlen(line));
  // Find the break spaces first, in positions of the unwrapped line: segment k
  // starts at original position `start`, behind `indent` spaces (0 or 4), and
  // its index i stands at original position start + i - indent.
  std::vector<int64_t> breaks;
  int64_t start = 0;
  int64_t indent = 0;
  while (indent + length - start >= width) {
    // The search runs from index `width` down to the segment's first index
    // after its indentation, which is original position `start`.
    int64_t position = start + width - indent;
    while (position >= start && line[position] != ' ') --position;
    if (position < start) break;
    breaks.push_back(position);
    start = position + 1;
    indent = 4;
  }
  if (breaks.empty()) return true;
  int64_t grown = length + 4 * static_cast<int64_t>(breaks.size());
  if (grown >= static_cast<int64_t>(room)) return false;
  // Expand from the back so that nothing is overwritten before it has moved.
  int64_t from = length;
  int64_t to = grown;
  line[to] = '\0';
  for (size_t k = breaks.size(); k-- > 0;) {
    int64_t tail = from - (breaks[k] + 1);
    to -= tail;
    std::memmove(line + to, line + breaks[k] + 1, static_cast<size_t>(tail));
    to -= 5;
    std::memcpy(line + to, "\n    ", 5);
    from = breaks[k];
  }
  return true;
}
