// The driver: start-up, options, help and the poem loop.

#include "driver/driver.h"

#include <cstdio>
#include <cstring>

#include "compose/compose.h"
#include "poet/findings.h"
#include "poet/poet.h"
#include "support/messages.h"
#include "support/platform.h"
#include "support/random.h"
#include "support/tracked.h"

int32_t parse_decimal(const char* text) {
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(value);
}

void show_help() {
  write_text(messages::help_text);
  quit_program("");
}

void apply_option(const char* argument, Settings* settings, Random* random) {
  if (argument[0] == '\0') return;
  const char* value = argument + 2;
  switch (argument[1]) {
    case '?':
    case 'H':
    case 'h':
      show_help();
    case 'L':
    case 'l':
      settings->lines_per_poem = parse_decimal(value);
      break;
    case 'S':
    case 's':
      random_seed(random, static_cast<uint32_t>(parse_decimal(value)));
      break;
    case 'W':
    case 'w':
      settings->chars_per_line = parse_decimal(value);
      break;
    case 'N':
    case 'n':
      settings->batch_mode = true;
      settings->poem_count = parse_decimal(value);
      break;
    case 'I':
    case 'i':
      settings->print_seeds = true;
      break;
    case 'C':
    case 'c':
      settings->check_vocabulary = true;
      break;
    default:
      break;  // unknown letters, and a lone first character, are ignored
  }
}

bool asks_for_check(int argc, char** argv) {
  for (int i = 2; i < argc; ++i)
    if (argv[i][0] != '\0' && (argv[i][1] == 'C' || argv[i][1] == 'c')) return true;
  return false;
}

namespace {

// "?" always asks for help; "--help", "-h" and "-?" do when no file of that
// name can be opened, so that a file of that name still loads.
bool asks_for_help(const char* argument) {
  if (std::strcmp(argument, "?") == 0) return true;
  for (const char* name : {"--help", "-h", "-?"})
    if (std::strcmp(argument, name) == 0) return !poet_file_can_be_opened(argument);
  return false;
}

bool asks_for_version(const char* argument) {
  return std::strcmp(argument, "--version") == 0 && !poet_file_can_be_opened(argument);
}

// poet.txt in the working folder, or else the vocabulary installed with the
// program; when neither can be opened, poet.txt, which the loader reports.
const char* default_poet_file() {
  if (!poet_file_can_be_opened("poet.txt") && poet_file_can_be_opened(VERSIFAX_INSTALLED_POET))
    return VERSIFAX_INSTALLED_POET;
  return "poet.txt";
}

}  // namespace

void show_version() {
  write_text("versifax " VERSIFAX_VERSION "\n");
  quit_program("");
}

void run_versifax(int argc, char** argv) {
  if (argc >= 2 && asks_for_help(argv[1])) show_help();
  if (argc >= 2 && asks_for_version(argv[1])) show_version();
  const char* file_name = argc >= 2 ? argv[1] : default_poet_file();
  Findings findings;
  Findings* report = asks_for_check(argc, argv) ? &findings : nullptr;
  run_poems(load_poet(file_name, report), argc, argv, report);
}

void run_poems(const PoetData* poet, int argc, char** argv, Findings* findings) {
  PhraseBuffers phrases = new_phrase_buffers(poet);
  Random random;
  random_seed(&random, clock_seconds());
  Settings settings;
  for (int i = 2; i < argc; ++i) apply_option(argv[i], &settings, &random);
  if (settings.check_vocabulary) {
    Findings none;
    print_vocabulary_check(poet, findings != nullptr ? findings : &none);
    quit_program(nullptr);
  }
  auto poem_buffer = static_cast<char*>(
      tracked_alloc(poem_buffer_size, messages::ran_out_of_memory_allocating_buffer_to_recieve_poems));
  for (int32_t printed = 0; !settings.batch_mode || printed < settings.poem_count; ++printed) {
    uint32_t seed = random.state;  // running with -S and this value gives this poem first
    size_t length = compose_poem(poem_buffer, poet, phrases, &random, settings.lines_per_poem, settings.chars_per_line);
    write_text("\n\n");
    if (settings.print_seeds) {
      char seed_line[16];
      std::snprintf(seed_line, sizeof seed_line, "-S%u\n", seed);
      write_text(seed_line);
    }
    write_output(poem_buffer, length);
    if (settings.batch_mode) continue;
    write_text(messages::prompt);
    int typed = read_input_byte();
    if (typed < 0 || typed == 'q' || typed == 'Q') break;
  }
  quit_program(nullptr);
}
