// The line table: carriage returns, comment lines, blank lines and trailing
// blanks go; what stays is cut into lines in place.

#include "poet/line_table.h"

#include <algorithm>
#include <cstring>

#include "support/messages.h"
#include "support/session.h"

const char* const marker_names[marker_count] = {"&EXCLAMATIONS", "&ENDEXCLAMATIONS", "&NOUNS",     "&ENDNOUNS",
                                                "&VERBS",        "&ENDVERBS",        "&QUALITIES", "&ENDQUALITIES"};

namespace {

// Drops every carriage return up to the first NUL; returns the new length.
size_t remove_carriage_returns(char* text) {
  size_t length = std::strlen(text);
  char* out = static_cast<char*>(std::memchr(text, '\r', length));
  if (out == nullptr) return length;
  for (const char* in = out; in < text + length; ++in)
    if (*in != '\r') *out++ = *in;
  *out = '\0';
  return static_cast<size_t>(out - text);
}

// Drops comment lines and lines of blanks, each with its line feed, and
// records the original number of every line that stays. Returns the new
// length; `*line_count` becomes the number of lines left, the empty one after
// a last line feed included.
size_t remove_comments_and_blank_lines(char* text, size_t length, int32_t* line_numbers, int64_t* line_count) {
  const char* in = text;
  const char* end = text + length;
  char* out = text;
  int32_t number = 0;
  int64_t feeds = 0;
  // Lines that stay are moved down a run at a time, when a dropped line or
  // the end of the text ends the run.
  const char* run = in;
  auto move_run = [&] {
    if (out != run) std::memmove(out, run, static_cast<size_t>(in - run));
    out += in - run;
  };
  while (in < end) {
    ++number;
    auto feed = static_cast<const char*>(std::memchr(in, '\n', static_cast<size_t>(end - in)));
    const char* content_end = feed != nullptr ? feed : end;
    const char* line_end = feed != nullptr ? feed + 1 : end;
    bool keep = *in != ';' && std::find_if_not(in, content_end, is_blank) != content_end;
    if (keep) {
      *line_numbers++ = number;
      feeds += feed != nullptr;
    } else {
      move_run();
      run = line_end;
    }
    in = line_end;
  }
  move_run();
  // The empty line after a last line feed numbers as the line after it.
  if (out == text || out[-1] == '\n') *line_numbers = number + 1;
  *out = '\0';
  *line_count = feeds + 1;
  return static_cast<size_t>(out - text);
}

// Cuts the text of `line_count` lines at its line feeds, trims each line's
// trailing blanks and finds the first line equal to each marker.
LineTable cut_lines(Session* session, char* text, size_t length, int64_t line_count, int32_t* line_numbers) {
  char* end = text + length;
  auto lines =
      allocate_array<char*>(session, &session->scratch, line_count, messages::trouble_allocating_memory_for_poet_file);
  LineTable table{lines, static_cast<int32_t>(line_count), line_numbers, {}, static_cast<int32_t>(line_count)};
  std::fill_n(table.markers, marker_count, table.line_count);
  char* line = text;
  for (int32_t i = 0; i < table.line_count; ++i) {
    auto feed = static_cast<char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    char* line_end = feed != nullptr ? feed : end;
    *line_end = '\0';
    for (char* trimmed = line_end; trimmed > line && is_blank(trimmed[-1]);) *--trimmed = '\0';
    lines[i] = line;
    // Every marker begins with "&": only such lines can be one.
    if (*line == '&') {
      for (int m = 0; m < marker_count; ++m)
        if (table.markers[m] == table.line_count && std::strcmp(line, marker_names[m]) == 0) table.markers[m] = i;
      if (table.voice_line == table.line_count && std::strncmp(line, voice_marker, sizeof voice_marker - 1) == 0)
        table.voice_line = i;
    }
    line = line_end + 1;
  }
  return table;
}

}  // namespace

LineTable read_line_table(Session* session, char* text) {
  size_t length = remove_carriage_returns(text);
  // Cleaning only drops lines: the file's line count bounds the table's.
  int64_t file_lines = 1 + std::count(text, text + length, '\n');
  auto line_numbers = allocate_array<int32_t>(session, &session->scratch, file_lines,
                                              messages::trouble_allocating_memory_for_poet_file);
  int64_t line_count;
  length = remove_comments_and_blank_lines(text, length, line_numbers, &line_count);
  return cut_lines(session, text, length, line_count, line_numbers);
}
