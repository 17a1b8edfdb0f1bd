// Driver: the console program's command line, help text, settings and poem
// loop, on the library's calls.
#pragma once

#include <cstdint>
#include <memory>

#include "versifax.h"

struct Random;

// The settings of a run, changed only while the options are read.
struct Settings {
  // Options L, W and F, in the library's record, which holds their defaults.
  std::unique_ptr<versifax_options, void (*)(versifax_options*)> poem{nullptr, versifax_free_options};
  bool batch_mode = false;        // option N: print poem_count poems, read nothing
  int32_t poem_count = 0;         // option N
  bool print_seeds = false;       // option I: print the seed of every poem before it
  bool check_vocabulary = false;  // option C: print the vocabulary check, compose nothing
  bool rhymes_asked = false;      // option R or M, even bare: the check notes the rhymes
  const char* refused = nullptr;  // the message of an option R or M whose value cannot be read, or null
  bool help = false;              // option ?, H or h: print the help text, compose nothing
};

/// Returns the settings before any option: the library's default options,
/// and nothing else asked for. Ends the program when memory cannot be had.
Settings new_settings();

/// Returns the value of the decimal digits at the start of `text`, wrapping
/// modulo 2^32 and read as signed; 0 when the text does not begin with a digit.
int32_t parse_decimal(const char* text);

/// Prints the help text and ends the program with `status`: 0 for --help,
/// 1 for every older way to ask for it.
[[noreturn]] void show_help(int status);

/// Prints the program's name and version and ends the program with status 0.
[[noreturn]] void show_version();

/// Sets the syllables of -M from its value, "8" or "8-10"; false, setting
/// nothing, for any other.
bool set_syllables(versifax_options* options, const char* value);

/// Applies one option argument (its first character is not examined) to the
/// settings or the generator; returns false when it sets nothing (it is too
/// short, or its letter is no option's). A scheme or count that cannot be
/// read leaves its message in Settings::refused, for the caller to end with.
bool apply_option(const char* argument, Settings* settings, Random* random);

/// Prints the help text for "?" as argument 1, or for "--help", "-h", "-H" or
/// "-?" when no file of that name can be opened, and the version for
/// "--version"; else reads the options from argument 2 on, seeding from the
/// clock first and saying on standard error which arguments set nothing, and
/// loads the poet file named on the command line (standard input for "-",
/// which then needs -N, -C or a help option, as no key can be read there; or
/// poet.txt, or the installed vocabulary when there is no poet.txt), or
/// checks it for -C, then prints the help if an option asks for it, or runs
/// run_poems. A load that fails prints the library's message, and says on
/// standard error why, from the library's reason. The program ends with
/// status 0 for --help, --version, a batch that printed all its poems and a
/// check that finds nothing; with 1 for every other end, the interactive one
/// included; with 2 when standard output cannot be written.
[[noreturn]] void run_versifax(int argc, char** argv);

/// Prints one poem per byte of standard input until "q", "Q" or its end
/// (status 1), or the number -N asks for without reading (status 0), the
/// first from the generator state `seed`, and releases the vocabulary; never
/// returns.
[[noreturn]] void run_poems(versifax_poet* poet, const Settings& settings, uint32_t seed);
