// libFuzzer target: one input is split into options, typed bytes and a poet
// file, and the library's calls run on it as the console program makes them:
// the check, or the load and one poem per typed byte.
//
// Input layout: the options, separated by spaces, up to the first line feed
// (a batch count above four is cut to four, lines per poem above 32 to 32);
// the bytes typed at the prompt (at most four) up to the next NUL; the poet
// file is the rest. Without a line feed the whole input is the poet file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "support/random.h"
#include "support/test_platform.h"
#include "versifax.h"

namespace {

constexpr size_t most_typed_bytes = 4;
constexpr size_t most_options = 6;
constexpr int32_t most_batch_poems = 4;
constexpr int32_t most_lines_per_poem = 32;

// Batch poems and lines per poem cost time without reaching new code: keep
// their counts small, so that every input runs in well under a second.
void bound_count(std::string* option) {
  if (option->size() < 2) return;
  char letter = (*option)[1];
  int32_t most = letter == 'N' || letter == 'n'   ? most_batch_poems
                 : letter == 'L' || letter == 'l' ? most_lines_per_poem
                                                  : 0;
  if (most == 0) return;
  int32_t count = parse_decimal(option->c_str() + 2);
  *option = option->substr(0, 2) + std::to_string(std::min(count, most));
}

// A failed call must say why.
void expect_message(int status, const char* message) {
  if (status == VERSIFAX_OK) return;
  if (message == nullptr || message[0] == '\0') __builtin_trap();
}

// The console's poems: the first, then one per typed byte up to a "q", or
// the batch count; each composed twice, with a composer and alone, alike.
void compose(const versifax_poet* poet, const Settings& settings, uint32_t seed, std::string_view typed) {
  versifax_composer* composer;
  char* message;
  int status = versifax_new_composer(poet, &composer, &message);
  expect_message(status, message);
  versifax_free_text(message);
  if (status != VERSIFAX_OK) return;
  size_t poems = settings.batch_mode ? static_cast<size_t>(std::max(settings.poem_count, 0))
                                     : 1 + std::min(typed.find_first_of("qQ"), typed.size());
  for (size_t i = 0; i < poems; ++i) {
    uint32_t alone = seed;
    const char* poem;
    size_t length;
    status = versifax_compose_with_options(composer, &seed, settings.poem.get(), &poem, &length, &message);
    expect_message(status, message);
    versifax_free_text(message);
    if (status != VERSIFAX_OK && status != VERSIFAX_EMPTY_POEM) break;
    // A poem of no line, though lines were asked, is said to be one.
    if (std::strlen(poem) != length ||
        (status == VERSIFAX_EMPTY_POEM) != (length == 0 && versifax_options_lines(settings.poem.get()) > 0))
      __builtin_trap();
    char* copy;
    status = versifax_compose_options(poet, &alone, settings.poem.get(), &copy, &message);
    if ((status == VERSIFAX_OK || status == VERSIFAX_EMPTY_POEM) &&
        (alone != seed || std::string_view(copy) != std::string_view(poem, length)))
      __builtin_trap();
    versifax_free_text(copy);
    versifax_free_text(message);
  }
  versifax_free_composer(composer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view options, typed, poet = input;
  if (size_t feed = input.find('\n'); feed != std::string_view::npos) {
    options = input.substr(0, feed);
    poet = input.substr(feed + 1);
    if (size_t nul = poet.find('\0'); nul != std::string_view::npos) {
      typed = poet.substr(0, std::min(nul, most_typed_bytes));
      poet = poet.substr(nul + 1);
    }
  }
  Settings settings = new_settings();
  Random random;
  random_seed(&random, 12345);
  for (size_t start = 0, count = 0; start < options.size() && count < most_options; ++count) {
    size_t end = std::min(options.find(' ', start), options.size());
    std::string option(options.substr(start, end - start));
    bound_count(&option);
    apply_option(option.c_str(), &settings, &random);
    start = end + 1;
  }

  reset_test_platform();
  if (settings.check_vocabulary) {
    versifax_findings* findings;
    char* message;
    int status = versifax_check(poet.data(), poet.size(), &findings, &message);
    if (status == VERSIFAX_NO_MEMORY) expect_message(status, message);
    if (findings != nullptr && versifax_findings_report(findings) == nullptr) __builtin_trap();
    // A file the check finds nothing in loads.
    if (status == VERSIFAX_OK && versifax_findings_count(findings, VERSIFAX_FINDING) == 0) {
      versifax_poet* loaded;
      if (versifax_load_bytes(poet.data(), poet.size(), &loaded, nullptr) != VERSIFAX_OK) __builtin_trap();
      versifax_free_poet(loaded);
    }
    versifax_free_findings(findings);
    versifax_free_text(message);
  } else {
    versifax_poet* loaded;
    char* message;
    int status = versifax_load_bytes(poet.data(), poet.size(), &loaded, &message);
    expect_message(status, message);
    versifax_free_text(message);
    if (status == VERSIFAX_OK) {
      compose(loaded, settings, random.state, typed);
      versifax_free_poet(loaded);
    }
  }
  settings.poem.reset();
  // Every way out must have released each block exactly once.
  if (heap_blocks_outstanding() != 0 || heap_misuse_count() != 0) __builtin_trap();
  return 0;
}
