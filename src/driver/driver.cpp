// The driver: start-up, options, help and the poem loop.

#include "driver/driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "support/console.h"
#include "support/messages.h"
#include "support/random.h"
#include "versifax.h"

int32_t parse_decimal(const char* text) {
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(value);
}

void show_help() {
  print_text(messages::help_text);
  end_process(1);
}

bool apply_option(const char* argument, Settings* settings, Random* random) {
  if (argument[0] == '\0') return false;
  const char* value = argument + 2;
  switch (argument[1]) {
    case '?':
    case 'H':
    case 'h':
      settings->help = true;
      break;
    case 'L':
    case 'l':
      settings->poem.lines = parse_decimal(value);
      break;
    case 'S':
    case 's':
      random_seed(random, static_cast<uint32_t>(parse_decimal(value)));
      break;
    case 'W':
    case 'w':
      settings->poem.width = parse_decimal(value);
      break;
    case 'F':
    case 'f':
      settings->poem.fluent = 1;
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
      return false;  // unknown letters, and a lone first character, set nothing
  }
  return true;
}

namespace {

bool file_can_be_opened(const char* file_name) {
  int file = open(file_name, O_RDONLY);
  if (file < 0) return false;
  close(file);
  return true;
}

// "?" always asks for help; "--help", "-h", "-H" and "-?" do when no file of
// that name can be opened, so that a file of that name still loads.
bool asks_for_help(const char* argument) {
  if (std::strcmp(argument, "?") == 0) return true;
  for (const char* name : {"--help", "-h", "-H", "-?"})
    if (std::strcmp(argument, name) == 0) return !file_can_be_opened(argument);
  return false;
}

bool asks_for_version(const char* argument) {
  return std::strcmp(argument, "--version") == 0 && !file_can_be_opened(argument);
}

// poet.txt in the working folder, or else the vocabulary installed with the
// program; when neither can be opened, poet.txt, which the loader reports.
const char* default_poet_file() {
  if (!file_can_be_opened("poet.txt") && file_can_be_opened(VERSIFAX_INSTALLED_POET)) return VERSIFAX_INSTALLED_POET;
  return "poet.txt";
}

// Prints what a call of the library that failed had to say, and ends.
[[noreturn]] void fail_with(char* message) {
  print_text(message);
  versifax_free_text(message);
  end_process(1);
}

// Writes one line to standard error, prefixed "versifax: ", from its parts.
void note(std::initializer_list<const char*> parts) {
  print_error("versifax: ");
  for (const char* part : parts) print_error(part);
  print_error("\n");
}

// Says why `argument`, which sets nothing, is ignored; `previous` is the
// argument before it.
void note_ignored(const char* argument, const char* previous) {
  bool digits = argument[0] != '\0' && argument[std::strspn(argument, "0123456789")] == '\0';
  bool bare_letter = previous[0] != '\0' && previous[1] != '\0' && previous[2] == '\0' &&
                     std::strchr("LlSsWwNn", previous[1]) != nullptr;
  if (digits && bare_letter) {
    note({"ignored \"", argument, "\": write ", previous, argument, " to give ", previous, " its number"});
  } else if (file_can_be_opened(argument)) {
    note({"ignored \"", argument, "\": only the first argument names a poet file"});
  } else {
    note({"ignored \"", argument, "\": it is no option (versifax -h lists them)"});
  }
}

// The settings of the options from argument 2 on, which seed `random`; says
// on standard error which arguments set nothing.
Settings read_options(int argc, char** argv, Random* random) {
  Settings settings;
  for (int i = 2; i < argc; ++i)
    if (!apply_option(argv[i], &settings, random)) note_ignored(argv[i], argv[i - 1]);
  return settings;
}

// Says why `file_name`, which did not load, did not: that it cannot be
// opened, and why, or that -C explains it.
void note_load_failure(const char* file_name, bool named) {
  int file = open(file_name, O_RDONLY);
  if (file >= 0) {
    close(file);
    note({file_name, " does not load: versifax ", file_name, " -C says why and how to mend it"});
    return;
  }
  note({"cannot open ", file_name, ": ", std::strerror(errno)});
  if (!named && open(VERSIFAX_INSTALLED_POET, O_RDONLY) < 0)
    note({"cannot open ", VERSIFAX_INSTALLED_POET, ": ", std::strerror(errno)});
}

// Checks the poet file, as -C asks, and ends: with the help in place of the
// report when `help` is asked and every section can be read. A check can
// gate a build: it ends with status 0 only when it has no finding, whatever
// its notes.
[[noreturn]] void check_vocabulary(const char* file_name, bool help) {
  versifax_findings* findings;
  char* message;
  int status = versifax_check_file(file_name, &findings, &message);
  if (status != VERSIFAX_OK && status != VERSIFAX_FAULT) fail_with(message);
  if (status == VERSIFAX_OK && help) {
    versifax_free_findings(findings);
    show_help();
  }
  int32_t found = versifax_findings_count(findings, VERSIFAX_FINDING);
  print_text(versifax_findings_report(findings));
  versifax_free_findings(findings);
  end_process(found == 0 ? 0 : 1);
}

}  // namespace

void show_version() {
  print_text("versifax ");
  print_text(versifax_version());
  print_text("\n");
  end_process(1);
}

void run_versifax(int argc, char** argv) {
  if (argc >= 2 && asks_for_help(argv[1])) show_help();
  if (argc >= 2 && asks_for_version(argv[1])) show_version();
  const char* file_name = argc >= 2 ? argv[1] : default_poet_file();
  Random random;
  random_seed(&random, clock_seconds());
  Settings settings = read_options(argc, argv, &random);
  // The file is loaded, or checked, first: a load that fails is reported in
  // place of the help that an option may ask for.
  if (settings.check_vocabulary) check_vocabulary(file_name, settings.help);
  versifax_poet* poet;
  char* message;
  int status = versifax_load_file(file_name, &poet, &message);
  if (status == VERSIFAX_FAULT) note_load_failure(file_name, argc >= 2);
  if (status != VERSIFAX_OK) fail_with(message);
  if (settings.help) {
    versifax_free_poet(poet);
    show_help();
  }
  run_poems(poet, settings, random.state);
}

void run_poems(versifax_poet* poet, const Settings& settings, uint32_t seed) {
  versifax_composer* composer;
  char* message;
  if (versifax_new_composer(poet, &composer, &message) != VERSIFAX_OK) {
    versifax_free_poet(poet);
    fail_with(message);
  }
  bool told_empty = false;
  for (int32_t printed = 0; !settings.batch_mode || printed < settings.poem_count; ++printed) {
    uint32_t first = seed;  // running with -S and this value gives this poem first
    const char* poem;
    size_t length;
    int status = versifax_compose_with_options(composer, &seed, &settings.poem, &poem, &length, &message);
    if (status == VERSIFAX_EMPTY_POEM) {
      // The empty poem is printed as any other; standard error says why, once.
      if (!told_empty) {
        print_error("versifax: ");
        print_error(message);
      }
      told_empty = true;
      versifax_free_text(message);
    } else if (status != VERSIFAX_OK) {
      versifax_free_composer(composer);
      versifax_free_poet(poet);
      fail_with(message);  // a fluent composer's first poem could not have its buffers
    }
    print_text("\n\n");
    if (settings.print_seeds) {
      char seed_line[16];
      std::snprintf(seed_line, sizeof seed_line, "-S%u\n", first);
      print_text(seed_line);
    }
    print_bytes(poem, length);
    if (settings.batch_mode) continue;
    print_text(messages::prompt);
    int typed = read_input_byte();
    if (typed < 0 || typed == 'q' || typed == 'Q') break;
  }
  versifax_free_composer(composer);
  versifax_free_poet(poet);
  end_process(1);
}
