// Runs the versifax binary on every fixture case and compares its whole
// standard output and exit status with the case's expectation.
//
// The poet section of a case (see fixture_case.h) is written as poet.txt, or
// as its poet-name, in the case's own working directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_case.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  std::string output;
  int status;
};

// Runs the binary in `directory` with stdin from a file and stdout to a pipe.
RunResult run_binary(const FixtureCase& c, const fs::path& directory) {
  fs::path input_path = directory / ".stdin";
  std::ofstream(input_path, std::ios::binary) << c.stdin_bytes;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {"[pipe failed]", -1};
  pid_t child = fork();
  if (child == 0) {
    int input = open(input_path.c_str(), O_RDONLY);
    dup2(input, STDIN_FILENO);
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    std::string program = VERSIFAX_BINARY;
    if (!c.argc0) {
      argv.push_back(program.data());
      for (const std::string& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  RunResult result{"", -1};
  char chunk[65536];
  for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
    result.output.append(chunk, static_cast<size_t>(n));
  close(pipe_ends[0]);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

class FixtureTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FixtureTest, PrintsExactlyTheExpectedBytes) {
  FixtureCase c = parse_case(read_file(fs::path(VERSIFAX_CASES) / (GetParam() + ".case")));
  fs::path directory = fs::temp_directory_path() / ("versifax-case-" + GetParam() + "-" + std::to_string(getpid()));
  fs::create_directories(directory);
  if (c.has_poet) std::ofstream(directory / c.poet_name, std::ios::binary) << c.poet;
  RunResult result = run_binary(c, directory);
  fs::remove_all(directory);
  EXPECT_EQ(result.output, c.stdout_bytes);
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
