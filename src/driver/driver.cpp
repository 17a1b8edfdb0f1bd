// The driver: start-up, options, help and the poem loop.

#include "driver/driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

void show_help(int status) {
  print_text(messages::help_text);
  end_process(status);
}

Settings new_settings() {
  Settings settings;
  versifax_options* options;
  char* message;
  if (versifax_new_options(&options, &message) != VERSIFAX_OK) {
    print_text(message);
    versifax_free_text(message);
    end_process(1);
  }
  settings.poem.reset(options);
  return settings;
}

bool set_syllables(versifax_options* options, const char* value) {
  // A count has at most three digits: no line of a poem holds a thousand syllables.
  auto count = [](const char** text, int32_t* out) {
    size_t digits = std::strspn(*text, "0123456789");
    if (digits == 0 || digits > 3) return false;
    *out = parse_decimal(*text);
    *text += digits;
    return true;
  };
  int32_t least, most;
  if (!count(&value, &least)) return false;
  most = least;
  if (*value == '-') {
    ++value;
    if (!count(&value, &most)) return false;
  }
  return *value == '\0' && least > 0 && versifax_options_set_syllables(options, least, most) == VERSIFAX_OK;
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
      versifax_options_set_lines(settings->poem.get(), parse_decimal(value));
      break;
    case 'S':
    case 's':
      random_seed(random, static_cast<uint32_t>(parse_decimal(value)));
      break;
    case 'W':
    case 'w':
      versifax_options_set_width(settings->poem.get(), parse_decimal(value));
      break;
    case 'F':
    case 'f':
      versifax_options_set_fluent(settings->poem.get(), 1);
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
    case 'R':
    case 'r':
      settings->rhymes_asked = true;
      if (versifax_options_set_scheme(settings->poem.get(), value) != VERSIFAX_OK)
        settings->refused = messages::bad_scheme;
      break;
    case 'M':
    case 'm':
      settings->rhymes_asked = true;
      if (!set_syllables(settings->poem.get(), value)) settings->refused = messages::bad_syllables;
      break;
    default:
      return false;  // unknown letters, and a lone first character, set nothing
  }
  return true;
}

namespace {

// The system's error number for opening `file_name`, or 0 when it opens.
int open_error(const char* file_name) {
  int file = open(file_name, O_RDONLY);
  if (file < 0) return errno;
  close(file);
  return 0;
}

bool file_can_be_opened(const char* file_name) { return open_error(file_name) == 0; }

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

// The poet file a run reads.
struct PoetFile {
  const char* path;         // what the library opens
  const char* name;         // how the notes on standard error name it
  bool from_input = false;  // "-": standard input, opened as standard_input_path
  int installed_error = 0;  // when the installed vocabulary was looked for and not opened, why
};

// Standard input as a file the library can open, as every Unix-like system
// names it.
constexpr char standard_input_path[] = "/dev/stdin";

// The file argument 1 names ("-" for standard input); with no argument,
// poet.txt in the working folder, or else the vocabulary installed with the
// program; when neither can be opened, poet.txt, which the loader reports.
PoetFile poet_file(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "-") == 0) return {standard_input_path, "standard input", true};
  if (argc >= 2) return {argv[1], argv[1]};
  if (file_can_be_opened("poet.txt")) return {"poet.txt", "poet.txt"};
  int installed_error = open_error(VERSIFAX_INSTALLED_POET);
  if (installed_error == 0) return {VERSIFAX_INSTALLED_POET, VERSIFAX_INSTALLED_POET};
  return {"poet.txt", "poet.txt", false, installed_error};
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
  Settings settings = new_settings();
  for (int i = 2; i < argc; ++i)
    if (!apply_option(argv[i], &settings, random)) note_ignored(argv[i], argv[i - 1]);
  // A scheme or count that cannot be read ends the run before anything is read.
  if (settings.refused != nullptr) {
    print_error(settings.refused);
    end_process(1);
  }
  return settings;
}

// Says why the poet file did not load, from the library's reason: that it
// cannot be opened or read, and the system's reason, or that -C explains it.
void note_load_failure(const PoetFile& file, int reason, int error) {
  const char* name = file.name;
  if (reason == VERSIFAX_CANNOT_OPEN) {
    note({"cannot open ", name, ": ", std::strerror(error)});
    if (file.installed_error != 0)
      note({"cannot open ", VERSIFAX_INSTALLED_POET, ": ", std::strerror(file.installed_error)});
  } else if (reason == VERSIFAX_CANNOT_READ) {
    note({"cannot read ", name, ": ", std::strerror(error)});
  } else {
    const char* argument = file.from_input ? "-" : name;
    note({name, " does not load: versifax ", argument, " -C says why and how to mend it"});
  }
}

// Checks the poet file, as -C asks, and ends: with the help in place of the
// report when `help` is asked and every section can be read. A check can
// gate a build: it ends with status 0 only when it has no finding, whatever
// its notes.
[[noreturn]] void check_vocabulary(const char* file_name, bool help, bool rhymes) {
  versifax_findings* findings;
  char* message;
  int status = rhymes ? versifax_check_file_rhymes(file_name, &findings, &message)
                      : versifax_check_file(file_name, &findings, &message);
  if (status == VERSIFAX_NO_SOUND) {
    print_error(message);
    versifax_free_text(message);
    end_process(1);
  }
  if (status != VERSIFAX_OK && status != VERSIFAX_FAULT) fail_with(message);
  if (status == VERSIFAX_OK && help) {
    versifax_free_findings(findings);
    show_help(1);
  }
  int32_t found = versifax_findings_count(findings, VERSIFAX_FINDING);
  print_text(versifax_findings_report(findings));
  versifax_free_findings(findings);
  end_process(found == 0 ? 0 : 1);
}

// Where the phonemes espeak-ng hears are kept between runs, so that a
// vocabulary heard once loads at once after: $XDG_CACHE_HOME/versifax/phonemes,
// or ~/.cache/versifax/phonemes, its folders made as they are needed; null
// where neither names an absolute folder, or the name does not fit `room`.
const char* phoneme_cache_path(char* path, size_t room) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  int length;
  if (cache != nullptr && cache[0] == '/')
    length = std::snprintf(path, room, "%s/versifax", cache);
  else if (home != nullptr && home[0] == '/')
    length = std::snprintf(path, room, "%s/.cache/versifax", home);
  else
    return nullptr;
  if (length < 0 || static_cast<size_t>(length) + sizeof "/phonemes" > room) return nullptr;
  // The cache's folder, then the program's own within it, private as a
  // user's cache is; either may be there already.
  char* own = std::strrchr(path, '/');
  *own = '\0';
  mkdir(path, 0700);
  *own = '/';
  mkdir(path, 0700);
  std::strcat(path, "/phonemes");
  return path;
}

}  // namespace

void show_version() {
  print_text("versifax ");
  print_text(versifax_version());
  print_text("\n");
  end_process(0);
}

void run_versifax(int argc, char** argv) {
  if (argc >= 2 && asks_for_help(argv[1])) show_help(std::strcmp(argv[1], "--help") == 0 ? 0 : 1);
  if (argc >= 2 && asks_for_version(argv[1])) show_version();
  PoetFile file = poet_file(argc, argv);
  const char* file_name = file.path;
  Random random;
  random_seed(&random, clock_seconds());
  Settings settings = read_options(argc, argv, &random);
  // Standard input holds the poet file, so it has no keys for the prompt:
  // the run must be one that reads none.
  if (file.from_input && !settings.batch_mode && !settings.check_vocabulary && !settings.help) {
    note({"- reads the poet file from standard input, so no key can be read there: give -Nnn to print nn poems"});
    end_process(1);
  }
  // The file is loaded, or checked, first: a load that fails is reported in
  // place of the help that an option may ask for.
  bool metred = versifax_options_scheme(settings.poem.get())[0] != '\0' ||
                versifax_options_most_syllables(settings.poem.get()) > 0;
  // A scheme or a count asks the check for the notes of the rhymes too.
  if (settings.check_vocabulary) check_vocabulary(file_name, settings.help, settings.rhymes_asked);
  versifax_poet* poet;
  char* message;
  int reason, error;
  int status = versifax_load_file_reason(file_name, &poet, &message, &reason, &error);
  if (status == VERSIFAX_FAULT) note_load_failure(file, reason, error);
  if (status != VERSIFAX_OK) fail_with(message);
  if (settings.help) {
    versifax_free_poet(poet);
    show_help(1);
  }
  // The sound of the vocabulary is heard only for a poem that rhymes or scans.
  if (metred) {
    char cache[4096];
    if (versifax_hear_cached(poet, phoneme_cache_path(cache, sizeof cache), &message) != VERSIFAX_OK) {
      print_error(message);
      versifax_free_text(message);
      versifax_free_poet(poet);
      end_process(1);
    }
  }
  if (versifax_options_fluent(settings.poem.get()) == 0 && !metred && versifax_holds_forms(poet))
    note({file_name,
          " holds form groups, which only -F chooses: without it their braces stand in the poems as written"});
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
    int status = versifax_compose_with_options(composer, &seed, settings.poem.get(), &poem, &length, &message);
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
  // A batch that printed all its poems did what it was asked, unless one came
  // out empty; the user ends the interactive run, with the status the program
  // always had.
  end_process(settings.batch_mode && !told_empty ? 0 : 1);
}
