// Runs the versifax binary on every fixture case and compares its whole
// standard output and exit status with the case's expectation.
//
// The poet section of a case (see fixture_case.h) is written as poet.txt, or
// as its poet-name, in the case's own working directory.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child.h"
#include "fixture_case.h"
#include "versifax.h"

namespace fs = std::filesystem;

namespace {

// Runs the binary in `directory` with its standard input from a file.
Finished run_case(const FixtureCase& c, const fs::path& directory) {
  fs::path input_path = directory / ".stdin";
  std::ofstream(input_path, std::ios::binary) << c.stdin_bytes;
  Launch launch;
  launch.args = c.args;
  launch.without_name = c.argc0;
  launch.directory = directory.string();
  launch.input_file = input_path.string();
  Child child = start(launch);
  Output output = read_to_end(child);
  return Finished{output, finish(child)};
}

// Whether the library hears sound: it was built with espeak-ng.
bool library_hears() {
  static const char tiny[] =
      "&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n&NOUNS\nthe king(he)/a/\n&ENDNOUNS\n&VERBS\n/a/a/\n"
      "*sub sings to *obj\n&ENDVERBS\n&QUALITIES\n&ENDQUALITIES\n";
  versifax_poet* poet;
  if (versifax_load_bytes(tiny, sizeof tiny - 1, &poet, nullptr) != VERSIFAX_OK) return false;
  bool hears = versifax_hear(poet, nullptr) == VERSIFAX_OK;
  versifax_free_poet(poet);
  return hears;
}

class FixtureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FixtureTest, PrintsExactlyTheExpectedBytes) {
  FixtureCase c = parse_case(read_file(fs::path(VERSIFAX_CASES) / (GetParam() + ".case")));
  if (c.needs_sound && !library_hears()) GTEST_SKIP() << "this build has no espeak-ng (libespeak-ng-dev)";
  fs::path directory = fs::temp_directory_path() / ("versifax-case-" + GetParam() + "-" + std::to_string(getpid()));
  fs::create_directories(directory);
  if (c.has_poet) std::ofstream(directory / c.poet_name, std::ios::binary) << c.poet;
  Finished result = run_case(c, directory);
  fs::remove_all(directory);
  EXPECT_EQ(result.output.out, c.stdout_bytes);
  if (c.has_stderr) {
    EXPECT_EQ(result.output.err, c.stderr_bytes);
  }
  EXPECT_EQ(result.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixtureTest, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
