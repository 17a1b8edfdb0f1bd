// The console program's standard streams, with one output buffer, its clock
// and its process end.

#include "support/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

// The first output_length bytes wait here to be written; the count returns to 0 only once
// write_all has taken them all.
char output_buffer[1 << 16];
size_t output_length = 0;

char input_buffer[1 << 12];
size_t input_position = 0;
size_t input_length = 0;

// Writes all of `data` to `descriptor`; false when the system refuses.
bool write_all(int descriptor, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(descriptor, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the data, so the loop goes on from the first byte not taken.
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

[[noreturn]] void fail_output() {
  // Saved first, because the writes in print_error can change errno before strerror is given it.
  int error = errno;
  print_error("versifax: cannot write to standard output: ");
  print_error(std::strerror(error));
  print_error("\n");
  // Not end_process, which would flush the same unwritten buffer and land here again.
  std::exit(2);
}

}  // namespace

void print_bytes(const char* data, size_t length) {
  // With 65,000 of 65,536 bytes taken, 536 are left, so a 600-byte text first empties the buffer
  // and is then copied to its start.
  if (length > sizeof output_buffer - output_length) {
    flush_output();
    if (length >= sizeof output_buffer) {
      if (!write_all(STDOUT_FILENO, data, length)) fail_output();
      return;
    }
  }
  std::memcpy(output_buffer + output_length, data, length);
  output_length += length;
}

void flush_output() {
  if (!write_all(STDOUT_FILENO, output_buffer, output_length)) fail_output();
  output_length = 0;
}

void print_error(const char* text) { write_all(STDERR_FILENO, text, std::strlen(text)); }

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
  // The cast keeps byte 0xFF as 255, apart from the -1 that means end or error.
  return static_cast<unsigned char>(input_buffer[input_position++]);
}

uint32_t clock_seconds() { return static_cast<uint32_t>(std::time(nullptr)); }

void end_process(int status) {
  flush_output();
  std::exit(status);
}
