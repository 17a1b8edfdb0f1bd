// The console: standard output, standard error and standard input, the
// clock and the process end, which only the console program touches. It links console.cpp; the tests
// link a stand-in of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/// Appends bytes to the output buffer, writing it out when it fills. When
/// standard output cannot be written, says why on standard error and ends the
/// process with status 2.
void print_bytes(const char* data, size_t length);

/// Writes out everything buffered for standard output, or ends the process as
/// print_bytes does.
void flush_output();

/// Writes a NUL-terminated text to standard error at once, unbuffered.
void print_error(const char* text);

/// Returns the next byte of standard input, or -1 at its end or on error;
/// flushes standard output first whenever it has to wait for input.
int read_input_byte();

/// Returns the current calendar time in whole seconds, cut to 32 bits.
uint32_t clock_seconds();

/// Flushes standard output and ends the process with `status`.
[[noreturn]] void end_process(int status);

/// Writes a NUL-terminated text to standard output, unformatted.
inline void print_text(const char* text) { print_bytes(text, std::strlen(text)); }
