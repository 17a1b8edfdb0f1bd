// In-place edits of a composed line: placeholder substitution, the capital
// and wrapping. Text is bytes; only the capital and the columns of wrapping
// read UTF-8, through utf8proc.

#include <utf8proc.h>

#include <algorithm>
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

// The bytes and display columns of one character of text.
struct Character {
  int64_t bytes;
  int64_t columns;
};

// The character at `text`, `left` bytes before the end: an ASCII byte, or a
// UTF-8 sequence by its display width; a byte that begins none counts as one
// column, so that text in other encodings wraps as bytes.
Character character_at(const char* text, int64_t left) {
  if (static_cast<unsigned char>(*text) < 0x80) return Character{1, 1};
  utf8proc_int32_t code;
  utf8proc_ssize_t bytes = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text), left, &code);
  if (bytes <= 0) return Character{1, 1};
  return Character{bytes, std::max(0, utf8proc_charwidth(code))};
}

bool is_ascii(const char* text, int64_t length) {
  unsigned char any = 0;
  for (int64_t i = 0; i < length; ++i) any |= static_cast<unsigned char>(text[i]);
  return any < 0x80;
}

// Returns the position of the break space of the segment that starts at
// position `start` of the unwrapped line, behind `indent` spaces (0 for the
// first segment, 4 after), or -1 when the segment stays as it is: shorter
// than the width in columns, the line feed counted, or without a space to
// break at. The break is the last space at column `width` or before (the
// indentation's columns excluded); for a width above the indentation, a
// segment with none there breaks at its first space after it, so that a
// word longer than the width stands alone and the rest is wrapped on.
int64_t find_break(const char* line, int64_t length, int64_t width, int64_t start, int64_t indent) {
  // The bytes the walk below would measure, if each took one column: when
  // they are ASCII, they do, and the last space among them is the break
  // (13% of the instructions per line on examples/poet.txt, 35% on a sparse
  // vocabulary).
  int64_t end = std::min(length, start + std::max<int64_t>(width - indent + 1, 0));
  if (is_ascii(line + start, end - start)) {
    if (end == length && indent + (end - start) < width) return -1;
    auto space = static_cast<const char*>(memrchr(line + start, ' ', static_cast<size_t>(end - start)));
    if (space != nullptr) return space - line;
  } else {
    int64_t column = indent;
    int64_t last_space = -1;
    end = start;
    while (end < length && column <= width) {
      if (line[end] == ' ') last_space = end;
      Character character = character_at(line + end, length - end);
      end += character.bytes;
      column += character.columns;
    }
    if (end == length && column < width) return -1;
    if (last_space >= 0) return last_space;
  }
  if (width <= 4) return -1;
  auto space = static_cast<const char*>(std::memchr(line + end, ' ', static_cast<size_t>(length - end)));
  return space != nullptr ? space - line : -1;
}

}  // namespace

size_t capitalise(char* line, size_t length, size_t room) {
  auto first = static_cast<unsigned char>(line[0]);
  if (first >= 'a' && first <= 'z') {
    line[0] = static_cast<char>(first - 32);
    return length;
  }
  if (first < 0x80) return length;
  utf8proc_int32_t small;
  utf8proc_ssize_t old_bytes =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(line), static_cast<utf8proc_ssize_t>(length), &small);
  if (old_bytes <= 0) return length;  // no UTF-8: left as it is
  utf8proc_int32_t capital = utf8proc_totitle(small);
  if (capital == small) return length;
  utf8proc_uint8_t encoded[4];
  auto new_bytes = static_cast<size_t>(utf8proc_encode_char(capital, encoded));
  size_t new_length = length - static_cast<size_t>(old_bytes) + new_bytes;
  if (new_length + 1 > room) return 0;
  std::memmove(line + new_bytes, line + old_bytes, length - static_cast<size_t>(old_bytes) + 1);
  std::memcpy(line, encoded, new_bytes);
  return new_length;
}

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
