// The console program's standard streams, with one output buffer, its clock
// and its process end.

#include "support/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

char output_buffer[1 << 16];
size_t output_length = 0;

char input_buffer[1 << 12];
size_t input_position = 0;
size_t input_length = 0;

void write_all(const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write: the output is lost, the run goes on
    data += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace

void print_bytes(const char* data, size_t length) {
  if (length > sizeof output_buffer - output_length) {
    flush_output();
    if (length >= sizeof output_buffer) {
      write_all(data, length);
      return;
    }
  }
  std::memcpy(output_buffer + output_length, data, length);
  output_length += length;
}

void flush_output() {
  write_all(output_buffer, output_length);
  output_length = 0;
}

int read_input_byte() {
  if (input_position == input_length) {
    flush_output();
    ssize_t n;
    do n = read(STDIN_FILENO, input_buffer, sizeof input_buffer);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return -1;
    input_position = 0;
    input_length = static_cast<size_t>(n);
  }
  return static_cast<unsigned char>(input_buffer[input_position++]);
}

uint32_t clock_seconds() { return static_cast<uint32_t>(std::time(nullptr)); }

void end_process(int status) {
  flush_output();
  std::exit(status);
}
