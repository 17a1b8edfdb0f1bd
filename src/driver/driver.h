// Driver: the command line, help text, settings, random generator and the
// poem loop.
#pragma once

#include <cstdint>

struct PoetData;

// Settings, changed only while the options are read.
extern int32_t lines_per_poem;  // option L, default 6
extern int32_t chars_per_line;  // option W, default 60
extern bool batch_mode;         // option N: print poem_count poems, read nothing
extern int32_t poem_count;      // option N
extern bool print_seeds;        // option I: print the seed of every poem before it
extern bool check_vocabulary;   // option C: print the vocabulary check, compose nothing

// The generator's state word.
extern uint32_t random_state;

// The phrase buffers the composer writes, sized by main to the vocabulary.
extern char* subject_buffer;
extern char* object_buffer;

// Bytes in the buffer that holds one whole poem, terminator included.
constexpr int64_t poem_buffer_size = 64000;

// The phrase buffers never hold fewer bytes than this.
constexpr int64_t phrase_buffer_minimum = 256;

/// Sets the generator's state to all 32 bits of `word`.
void random_seed(uint32_t word);

/// Returns the next draw, 0 to 2^31 - 2: 48271 x state mod 2^31 - 1, with
/// bit 31 of the state cleared and a zero state taken as 1.
int32_t random_next();

/// Returns the state (and draw) that follows `state`, without drawing.
uint32_t random_successor(uint32_t state);

/// Returns the value of the decimal digits at the start of `text`, wrapping
/// modulo 2^32 and read as signed; 0 when the text does not begin with a digit.
int32_t parse_decimal(const char* text);

/// Prints the help text and ends the program.
[[noreturn]] void show_help();

/// Applies one option argument (its first character is not examined).
void apply_option(const char* argument);

/// Loads the poet file named on the command line, then runs run_poems.
[[noreturn]] void run_versifax(int argc, char** argv);

/// Allocates the buffers, seeds from the clock, applies the options from
/// argument 2 on, and prints one poem per byte of standard input until "q",
/// "Q" or its end; never returns.
[[noreturn]] void run_poems(const PoetData* poet, int argc, char** argv);
