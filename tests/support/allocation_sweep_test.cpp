// Makes each heap request of a whole run fail in turn, from loading the poet
// file to the second poem, and checks what every failure prints and releases.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "poet/poet.h"
#include "poet/types.h"
#include "support/test_platform.h"
#include "support/tracked.h"

namespace {

struct SweepResult {
  int64_t requests;                  // heap requests of the run that nothing fails
  std::vector<std::string> outputs;  // what each failing run printed, repeats merged
};

// Runs `versifax <poet> -S1` with standard input "x": two poems, then its end.
std::string run_once(const std::string& poet_path) {
  std::string program = "versifax", path = poet_path, seed = "-S1";
  char* argv[] = {program.data(), path.data(), seed.data(), nullptr};
  return output_of_end([&] { run_versifax(3, argv); });
}

SweepResult sweep(const std::string& poet_path) {
  reset_test_platform("x");
  std::string normal = run_once(poet_path);
  EXPECT_EQ(std::count(normal.begin(), normal.end(), '.'), 2) << "two poems expected";
  SweepResult result{heap_request_count(), {}};
  for (int64_t k = 1; k <= result.requests; ++k) {
    reset_test_platform("x");
    fail_heap_request_at(k);
    std::string output = run_once(poet_path);
    EXPECT_EQ(heap_blocks_outstanding(), 0) << "request " << k;
    EXPECT_EQ(heap_misuse_count(), 0) << "request " << k;
    // A block request, its node and any growth of the index fail alike.
    if (result.outputs.empty() || result.outputs.back() != output) result.outputs.push_back(output);
  }
  return result;
}

std::string failure(const std::string& message, size_t size) {
  return message + "Couldnt allocate " + std::to_string(size) + " bytes\nRan out of memory\n[status 1]";
}

// A record that a call of the library needs before it can track anything.
const std::string bare_failure = "Ran out of memory\n[status 1]";

TEST(AllocationSweepTest, EveryRequestOfTheWorkedExampleFailsWithItsOwnMessage) {
  std::string path = VERSIFAX_POETS "/worked.txt";
  int64_t file_size = static_cast<int64_t>(std::filesystem::file_size(path));
  const std::string excl = "Couldnt allocate memory for exclamation data\n";
  // Every request of the run, in order: the vocabulary's record and pool, the
  // loader's tracked blocks, then the composer's record and buffers.
  // clang-format off
  std::vector<std::string> expected = {
      bare_failure,                                                  // the vocabulary's record, then its pool
      failure("Couldnt allocate space for poet data\n", sizeof(PoetData)),
      failure("Trouble allocating data to read poet file\n", static_cast<size_t>(file_size) + 1),
      failure("Trouble allocating memory for poet file\n", 24 * 4),  // numbers of the file's 23 lines and one after
      failure("Trouble allocating memory for poet file\n", 23 * 8),  // 22 lines kept and the empty last one
      failure("", 64 * sizeof(TypeLookup::Slot)),                    // the lookup of type names
      failure("", 16 * 12),                                          // what discovery learns of each type
      failure("", 16), failure("", 8),                               // node and text of /thing/
      failure("", 16), failure("", 9),                               // node and text of /person/
      failure("", 2 * sizeof(TypeEntry)),
      failure("Trouble allocating memory for exclamation data\n", 2 * 8),
      failure(excl, 5), failure(excl, 3),
      failure("Ran out of memory\n", 3 * sizeof(NounEntry)),
      failure("", 9), failure("", 10),                               // the noun texts (two of 9 bytes); types are inline
      failure("Ran out of space allocating memory for verbs\n", 3 * sizeof(VerbEntry)),
      failure("", 19), failure("", 31), failure("", 26),             // the three templates
      failure("", 3 * 4 * sizeof(TemplatePiece)),                    // their pieces: room for four each,
      failure("", 24 * sizeof(TemplatePiece)),                       // doubled for the most the third may need
      failure("", 8 * sizeof(VerbPair)), failure("", 3 * 4),         // the verbs by pair of types
      failure("", 8),                                                // a bit for each of the four pairs
      failure("", 2), failure("", 3),                                // subject types, nouns that can be subjects
      failure("", 3 * 4),                                            // the nouns' packed types
      failure("", 2 * sizeof(NounEntry)),                            // qualities of /person/
      failure("", 6), failure("", 10),
      failure("", 2),                                                // the types that nouns carry
      bare_failure,                                                  // the composer's record
      failure("Couldnt allocate space for subject string\n", 256),
      failure("Couldnt allocate space for object string\n", 256),
      failure("Ran out of memory allocating buffer to recieve poems\n", 64000),
  };
  // clang-format on
  SweepResult result = sweep(path);
  EXPECT_EQ(result.outputs, expected);
  EXPECT_GE(result.requests, 2 * static_cast<int64_t>(expected.size()));
  std::printf("%lld heap requests failed in turn\n", static_cast<long long>(result.requests));
}

// True when `output` is a caller message (or none), then the allocator's two lines.
bool is_allocation_failure(const std::string& output) {
  static const std::set<std::string> messages = {"",
                                                 "Couldnt allocate space for poet data\n",
                                                 "Trouble allocating data to read poet file\n",
                                                 "Trouble allocating memory for poet file\n",
                                                 "Trouble allocating memory for exclamation data\n",
                                                 "Couldnt allocate memory for exclamation data\n",
                                                 "Ran out of memory\n",
                                                 "Ran out of space allocating memory for verbs\n",
                                                 "Low memory\n",
                                                 "Couldnt allocate space for subject string\n",
                                                 "Couldnt allocate space for object string\n",
                                                 "Ran out of memory allocating buffer to recieve poems\n"};
  if (output == bare_failure) return true;
  const std::string tail = " bytes\nRan out of memory\n[status 1]";
  size_t report = output.rfind("Couldnt allocate ");
  if (report == std::string::npos || output.size() < tail.size() ||
      output.compare(output.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  std::string size = output.substr(report + 17, output.size() - tail.size() - report - 17);
  return !size.empty() && size[0] != '0' && size.find_first_not_of("0123456789") == std::string::npos &&
         messages.count(output.substr(0, report)) == 1;
}

TEST(AllocationSweepTest, EveryRequestOfTheShippedVocabularyFailsCleanly) {
  SweepResult result = sweep(VERSIFAX_EXAMPLES "/poet.txt");
  for (const std::string& output : result.outputs) EXPECT_TRUE(is_allocation_failure(output)) << output;
  EXPECT_GT(result.outputs.size(), 50u);
  std::printf("%lld heap requests failed in turn, %zu distinct outputs\n", static_cast<long long>(result.requests),
              result.outputs.size());
  EXPECT_EQ(result.outputs.back(), failure("Ran out of memory allocating buffer to recieve poems\n", 64000));
}

}  // namespace
