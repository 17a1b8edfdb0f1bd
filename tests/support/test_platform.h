// The test platform: output captured in memory, scripted standard input, a
// heap that can refuse a chosen request, and a process end that throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/session.h"

// Thrown where the shipped program would end the process.
struct ProgramEnd {
  int status;
};

// Everything written to standard output since the last reset.
extern std::string captured_output;

// Everything written to standard error since the last reset.
extern std::string captured_errors;

// Clears the output, sets standard input, and makes the heap refuse nothing.
void reset_test_platform(std::string_view input = {});

// Makes heap request number `k` from now (1 = the next one) fail; 0 for none.
void fail_heap_request_at(int64_t k);

// Heap requests made since the last reset.
int64_t heap_request_count();

// Blocks obtained from the heap and not yet given back.
int64_t heap_blocks_outstanding();

// Blocks given back to the heap that it had not handed out, had already taken
// back, or that came with another size than was asked for, since the last reset.
int64_t heap_misuse_count();

// Runs `body`, which must end the program; returns what it printed and "[status N]".
template <typename Body>
std::string output_of_end(Body body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return captured_output + "[status " + std::to_string(end.status) + "]";
  }
  return captured_output + "[returned]";
}

// Runs `body`, which must end the call of `session`; returns what the session
// wrote and "[ended]" (or "[returned]"), and gives back the session's text.
template <typename Body>
std::string text_of_end(Session* session, Body body) {
  std::string ending = "[returned]";
  try {
    body();
  } catch (const SessionEnd&) {
    ending = "[ended]";
  }
  std::string text(session->text != nullptr ? session->text : "", static_cast<size_t>(session->text_length));
  release_text(session);
  return text + ending;
}
