// libFuzzer target: one input is split into options, standard input and a
// poet file, then the real loader and poem loop run on it in-process.
//
// Input layout: the options, separated by spaces, up to the first line feed
// (a batch count above four is cut to four, lines per poem above 32 to 32);
// the bytes typed at the prompt (at most four) up to the next NUL; the poet
// file is the rest. Without a line feed the whole input is the poet file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "poet/findings.h"
#include "poet/poet.h"
#include "support/test_platform.h"
#include "support/tracked.h"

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
  std::vector<std::string> args = {"versifax", "poet.txt"};
  for (size_t start = 0; start < options.size() && args.size() < 2 + most_options;) {
    size_t end = std::min(options.find(' ', start), options.size());
    args.emplace_back(options.substr(start, end - start));
    bound_count(&args.back());
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  reset_test_platform(typed);
  // A -C among the options loads the file for the check, as the program does.
  Findings findings;
  Findings* report = asks_for_check(static_cast<int>(args.size()), argv.data()) ? &findings : nullptr;
  try {
    run_poems(load_poet_bytes(poet.data(), static_cast<int64_t>(poet.size()), report), static_cast<int>(args.size()),
              argv.data(), report);
  } catch (const ProgramEnd&) {
  }
  // Every way out must have released each tracked block exactly once.
  if (tracked_blocks != nullptr || heap_blocks_outstanding() != 0 || heap_misuse_count() != 0) __builtin_trap();
  return 0;
}
