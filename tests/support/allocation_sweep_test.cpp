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
#include "support/test_platform.h"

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
    if (result.outputs.empty() || result.outputs.back() != output) result.outputs.push_back(output);
  }
  return result;
}

// A record that a call of the library needs before it can use its session.
const std::string bare_failure = "Ran out of memory\n[status 1]";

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

// The caller's message of each refusal in `outputs`, "" for none, and
// "[bare]" for a call that could not begin.
std::set<std::string> refused_requests(const std::vector<std::string>& outputs) {
  std::set<std::string> messages;
  for (const std::string& output : outputs)
    messages.insert(output == bare_failure ? "[bare]" : output.substr(0, output.rfind("Couldnt allocate ")));
  return messages;
}

// Every refusal, wherever it comes, ends the run with the allocator's
// messages and gives back everything; and each part of the run that takes
// memory of its own can be refused: the vocabulary's record and records, the
// loader's copy of the file, the composer's record and buffers.
TEST(AllocationSweepTest, EveryRequestOfARunFailsCleanly) {
  for (const char* path : {VERSIFAX_POETS "/worked.txt", VERSIFAX_EXAMPLES "/poet.txt"}) {
    SweepResult result = sweep(path);
    for (const std::string& output : result.outputs) EXPECT_TRUE(is_allocation_failure(output)) << output;
    std::set<std::string> refused = refused_requests(result.outputs);
    for (const char* message :
         {"[bare]", "Couldnt allocate space for poet data\n", "Trouble allocating data to read poet file\n",
          "Couldnt allocate space for subject string\n"})
      EXPECT_EQ(refused.count(message), 1u) << path << ": no refusal with " << message;
    EXPECT_EQ(result.outputs.back(),
              "Couldnt allocate space for subject string\n"
              "Couldnt allocate 256 bytes\nRan out of memory\n[status 1]");
    std::printf("%s: %lld heap requests failed in turn, %zu distinct outputs\n", path,
                static_cast<long long>(result.requests), result.outputs.size());
  }
}

}  // namespace
