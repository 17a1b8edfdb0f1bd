// Driver: the console program's command line, help text, settings and poem
// loop, on the library's calls.
#pragma once

#include <cstdint>

#include "versifax.h"

struct Random;

// The settings of a run, changed only while the options are read.
struct Settings {
  versifax_options poem = VERSIFAX_OPTIONS_DEFAULT;  // options L, W and F
  bool batch_mode = false;                           // option N: print poem_count poems, read nothing
  int32_t poem_count = 0;                            // option N
  bool print_seeds = false;                          // option I: print the seed of every poem before it
  bool check_vocabulary = false;                     // option C: print the vocabulary check, compose nothing
  bool help = false;                                 // option ?, H or h: print the help text, compose nothing
};

/// Returns the value of the decimal digits at the start of `text`, wrapping
/// modulo 2^32 and read as signed; 0 when the text does not begin with a digit.
int32_t parse_decimal(const char* text);

/// Prints the help text and ends the program.
[[noreturn]] void show_help();

/// Prints the program's name and version and ends the program.
[[noreturn]] void show_version();

/// Applies one option argument (its first character is not examined) to the
/// settings or the generator; returns false when it sets nothing (it is too
/// short, or its letter is no option's).
bool apply_option(const char* argument, Settings* settings, Random* random);

/// Prints the help text for "?" as argument 1, or for "--help", "-h", "-H" or
/// "-?" when no file of that name can be opened, and the version for
/// "--version"; else reads the options from argument 2 on, seeding from the
/// clock first and saying on standard error which arguments set nothing, and
/// loads the poet file named on the command line (or poet.txt, or the
/// installed vocabulary when there is no poet.txt), or checks it for -C, then
/// prints the help if an option asks for it, or runs run_poems. A load that
/// fails prints the library's message, and says on standard error why; the
/// program ends with status 1, but for a check that finds nothing (0).
[[noreturn]] void run_versifax(int argc, char** argv);

/// Prints one poem per byte of standard input until "q", "Q" or its end (or
/// the number -N asks for), the first from the generator state `seed`, and
/// releases the vocabulary; never returns.
[[noreturn]] void run_poems(versifax_poet* poet, const Settings& settings, uint32_t seed);
