// The driver: start-up, options, help, the random generator and the poem loop.

#include "driver/driver.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "compose/compose.h"
#include "poet/poet.h"
#include "support/support.h"

int32_t lines_per_poem = 6;
int32_t chars_per_line = 60;
bool batch_mode = false;
int32_t poem_count = 0;
bool print_seeds = false;
bool check_vocabulary = false;
uint32_t random_state = 1;
char* subject_buffer = nullptr;
char* object_buffer = nullptr;

namespace {

const char help_text[] =
    "Versifax\n"
    "Version 1.00   Aug 27 2006\n"
    "\n"
    "Syntax: versifax <filename> options\n"
    "\n"
    "Options can any of the following:\n"
    "    -Wnn  Set Characters per line to nn (default 60)\n"
    "    -Snn  Set random number seed to nn. Normaly its set\n"
    "          according to the current time\n"
    "    -Lnn  Set lines per poem to nn (default 6)\n"
    "    ?     Show this help screen\n"
    "\n"
    "filename is the name of the file containing the poetry data.\n"
    "If it isnt specified then the program will attempt to load\n"
    "a file called poet.txt\n"
    "\n";

}  // namespace

void random_seed(uint32_t word) { random_state = word; }

uint32_t random_successor(uint32_t state) {
  // Schrage's method keeps 48271 * x mod (2^31 - 1) within 32 bits.
  int32_t x = static_cast<int32_t>(state & 0x7FFFFFFFu);
  if (x == 0) x = 1;
  int32_t t = 48271 * (x % 44488) - 3399 * (x / 44488);
  if (t < 0) t += 0x7FFFFFFF;
  return static_cast<uint32_t>(t);
}

int32_t random_next() {
  random_state = random_successor(random_state);
  return static_cast<int32_t>(random_state);
}

int32_t parse_decimal(const char* text) {
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(value);
}

void show_help() {
  write_text(help_text);
  quit_program("");
}

void apply_option(const char* argument) {
  if (argument[0] == '\0') return;
  const char* value = argument + 2;
  switch (argument[1]) {
    case '?':
    case 'H':
    case 'h':
      show_help();
    case 'L':
    case 'l':
      lines_per_poem = parse_decimal(value);
      break;
    case 'S':
    case 's':
      random_seed(static_cast<uint32_t>(parse_decimal(value)));
      break;
    case 'W':
    case 'w':
      chars_per_line = parse_decimal(value);
      break;
    case 'N':
    case 'n':
      batch_mode = true;
      poem_count = parse_decimal(value);
      break;
    case 'I':
    case 'i':
      print_seeds = true;
      break;
    case 'C':
    case 'c':
      check_vocabulary = true;
      break;
    default:
      break;  // unknown letters, and a lone first character, are ignored
  }
}

void run_versifax(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "?") == 0) show_help();
  const char* file_name = argc >= 2 ? argv[1] : "poet.txt";
  run_poems(load_poet(file_name), argc, argv);
}

void run_poems(const PoetData* poet, int argc, char** argv) {
  // Sized so that no phrase the vocabulary can produce is ever cut.
  int64_t phrase_size = std::max(phrase_buffer_minimum, longest_phrase(poet) + 1);
  subject_buffer = static_cast<char*>(tracked_alloc(phrase_size, "Couldnt allocate space for subject string\n"));
  object_buffer = static_cast<char*>(tracked_alloc(phrase_size, "Couldnt allocate space for object string\n"));
  random_seed(clock_seconds());
  for (int i = 2; i < argc; ++i) apply_option(argv[i]);
  if (check_vocabulary) {
    print_vocabulary_check(poet);
    quit_program(nullptr);
  }
  auto poem_buffer =
      static_cast<char*>(tracked_alloc(poem_buffer_size, "Ran out of memory allocating buffer to recieve poems\n"));
  for (int32_t printed = 0; !batch_mode || printed < poem_count; ++printed) {
    uint32_t seed = random_state;  // running with -S and this value gives this poem first
    compose_poem(poem_buffer, poet);
    write_text("\n\n");
    if (print_seeds) write_text(("-S" + std::to_string(seed) + "\n").c_str());
    write_text(poem_buffer);
    if (batch_mode) continue;
    write_text("\nENTER TO CONTINUE - Q = QUIT\n");
    int typed = read_input_byte();
    if (typed < 0 || typed == 'q' || typed == 'Q') break;
  }
  quit_program(nullptr);
}
