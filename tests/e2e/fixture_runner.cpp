// Runs the versifax binary on every fixture case and compares its whole
// standard output and exit status with the case's expectation.
//
// A case file holds header lines ("args: ...", "stdin: ...", "status: N",
// "argc0: yes", "poet-name: NAME"), then sections that each begin with a
// line "--- poet" or "--- stdout" and run to the next section line or the end
// of the file. The poet section is written as poet.txt, or as NAME, in the
// case's own working directory.
// In args, "$POETS" stands for the shared poet file folder and "" for an
// empty argument; args and stdin take the escapes \n \r \t \0 \\ and \xHH.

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

namespace fs = std::filesystem;

namespace {

struct FixtureCase {
  std::vector<std::string> args;
  std::string stdin_bytes;
  int status = 1;
  bool argc0 = false;
  bool has_poet = false;
  std::string poet_name = "poet.txt";
  std::string poet;
  std::string stdout_bytes;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '0':
        out += '\0';
        break;
      case 'x':
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

FixtureCase parse_case(const std::string& text) {
  FixtureCase result;
  size_t position = 0;
  std::string* section = nullptr;
  while (position < text.size()) {
    size_t feed = text.find('\n', position);
    size_t end = feed == std::string::npos ? text.size() : feed + 1;
    std::string line = text.substr(position, end - position);
    std::string bare = line.substr(0, line.find('\n'));
    if (bare == "--- poet") {
      section = &result.poet;
      result.has_poet = true;
    } else if (bare == "--- stdout") {
      section = &result.stdout_bytes;
    } else if (section != nullptr) {
      *section += line;
    } else if (bare.rfind("args:", 0) == 0) {
      std::istringstream words(bare.substr(5));
      for (std::string word; words >> word;) {
        if (word == "\"\"") word.clear();
        for (size_t at; (at = word.find("$POETS")) != std::string::npos;) word.replace(at, 6, VERSIFAX_POETS);
        result.args.push_back(unescape(word));
      }
    } else if (bare.rfind("stdin:", 0) == 0) {
      result.stdin_bytes = unescape(bare.substr(bare.size() > 6 && bare[6] == ' ' ? 7 : 6));
    } else if (bare.rfind("status:", 0) == 0) {
      result.status = std::stoi(bare.substr(7));
    } else if (bare == "argc0: yes") {
      result.argc0 = true;
    } else if (bare.rfind("poet-name: ", 0) == 0) {
      result.poet_name = bare.substr(11);
    }
    position = end;
  }
  return result;
}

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

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(VERSIFAX_CASES))
    if (entry.path().extension() == ".case") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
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
