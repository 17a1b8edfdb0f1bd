// A fixture case of tests/e2e/cases: a poet file, argv, stdin, and the whole
// expected stdout and exit status of the binary, and its standard error when
// the case has a section for it.
//
// A case file holds header lines ("args: ...", "stdin: ...", "status: N",
// "argc0: yes", "poet-name: NAME", "needs: sound"), then sections that each begin with a
// line "--- poet", "--- stdin", "--- stdout" or "--- stderr" and run to the
// next section line or the end of the file; a stdin section, as it stands,
// takes the place of the stdin line. In args, "$POETS" stands for the shared
// poet file folder and "" for an empty argument; args and the stdin line take
// the escapes \n \r \t \0, \\ and \xHH.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct FixtureCase {
  std::vector<std::string> args;
  std::string stdin_bytes;
  int status = 1;
  bool argc0 = false;
  bool needs_sound = false;  // "needs: sound": the case asks for rhyme or metre, which need espeak-ng
  bool has_poet = false;
  std::string poet_name = "poet.txt";
  std::string poet;
  std::string stdout_bytes;
  bool has_stderr = false;
  std::string stderr_bytes;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::string unescape(const std::string& text) {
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

inline FixtureCase parse_case(const std::string& text) {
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
    } else if (bare == "--- stdin") {
      section = &result.stdin_bytes;
      result.stdin_bytes.clear();
    } else if (bare == "--- stdout") {
      section = &result.stdout_bytes;
    } else if (bare == "--- stderr") {
      section = &result.stderr_bytes;
      result.has_stderr = true;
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
    } else if (bare == "needs: sound") {
      result.needs_sound = true;
    } else if (bare == "argc0: yes") {
      result.argc0 = true;
    } else if (bare.rfind("poet-name: ", 0) == 0) {
      result.poet_name = bare.substr(11);
    }
    position = end;
  }
  return result;
}

// The names of the cases, without their extension, in order.
inline std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(VERSIFAX_CASES))
    if (entry.path().extension() == ".case") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}
