// In-place edits of a composed line: placeholder substitution and wrapping.

#include <cstring>

#include "compose/compose.h"

namespace {

// strstr for a needle of `length` bytes: jumps from one occurrence of its first
// byte to the next, since placeholders begin with a byte that lines rarely hold.
char* find_text(const char* text, const char* needle, size_t length) {
  for (const char* at = std::strchr(text, needle[0]); at != nullptr; at = std::strchr(at + 1, needle[0]))
    if (std::strncmp(at + 1, needle + 1, length - 1) == 0) return const_cast<char*>(at);
  return nullptr;
}

}  // namespace

bool replace_placeholder(const char* placeholder, const char* replacement, char* text, size_t room) {
  size_t p = std::strlen(placeholder);
  size_t r = std::strlen(replacement);
  char* match = find_text(text, placeholder, p);
  if (match == nullptr) return true;
  // Each replacement is searched again from its second character, so one that
  // holds the placeholder there would grow the text without end.
  if (r > 1 && find_text(replacement + 1, placeholder, p) != nullptr) return false;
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
    match = at < length ? find_text(match + 1, placeholder, p) : nullptr;
  }
  return true;
}

namespace {

// Returns the position of the break space of the segment that starts at
// position `start` of the unwrapped line, behind `indent` spaces (0 for the
// first segment, 4 after), or -1 when the segment stays as it is. Index i of
// the segment stands at position start + i - indent.
int64_t find_break(const char* line, int64_t length, int64_t width, int64_t start, int64_t indent) {
  if (indent + length - start < width) return -1;
  // The search runs from index `width` down to the first index after the
  // indentation, which is position `start`.
  int64_t position = start + width - indent;
  while (position >= start && line[position] != ' ') --position;
  return position >= start ? position : -1;
}

}  // namespace

size_t wrap_lines(char* line, size_t line_length, int32_t width, size_t room) {
  auto length = static_cast<int64_t>(line_length);
  if (length < width) return line_length;  // a line shorter than the width is never broken
  int64_t breaks = 0;
  for (int64_t start = 0, indent = 0, at; (at = find_break(line, length, width, start, indent)) >= 0;
       start = at + 1, indent = 4)
    ++breaks;
  if (breaks == 0) return line_length;
  if (length + 4 * breaks >= static_cast<int64_t>(room)) return 0;
  // Shift the line right by its growth, then copy it back forward with the
  // breaks: the copy never catches up with the part still to be read.
  char* source = line + 4 * breaks;
  std::memmove(source, line, static_cast<size_t>(length) + 1);
  char* out = line;
  int64_t start = 0;
  for (int64_t indent = 0, at; (at = find_break(source, length, width, start, indent)) >= 0;
       start = at + 1, indent = 4) {
    std::memmove(out, source + start, static_cast<size_t>(at - start));
    out += at - start;
    std::memcpy(out, "\n    ", 5);
    out += 5;
  }
  std::memmove(out, source + start, static_cast<size_t>(length - start) + 1);
  return static_cast<size_t>(length + 4 * breaks);
}
