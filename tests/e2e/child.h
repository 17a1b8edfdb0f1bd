// The binary as a child process, with pipes on its standard streams: the one
// place the tests fork and exec.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../support/scratch_folder.h"

// How to start the binary.
struct Launch {
  std::vector<std::string> args;         // after the program's name
  bool without_name = false;             // the argument vector holds nothing at all, not even the name
  std::string directory;                 // to run in; empty for the current one
  std::string input_file;                // standard input from this file; empty for a pipe
  std::string output_file;               // standard output to this file; empty for a pipe
  std::vector<std::string> environment;  // NAME=VALUE, set in the child after scratch_home
};

// The home, cache and runtime folder (HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR) of every child this test process starts, so that no run
// writes the user's own or /tmp (espeak-ng's sound libraries write to the
// home and runtime folders as they start): made on the first start, removed
// with everything in it when the process ends.
inline const std::string& scratch_home() {
  static const ScratchFolder folder("versifax-home");
  return folder.path;
}

struct Child {
  pid_t pid;
  int to_child;  // -1 when standard input is a file
  int from_child;
  int errors_from_child;
};

// Starts the binary; descriptors without close-on-exec stay open in it.
inline Child start(const Launch& launch) {
  const std::string& home = scratch_home();
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int input = launch.input_file.empty() ? in[0] : open(launch.input_file.c_str(), O_RDONLY);
    dup2(input, STDIN_FILENO);
    dup2(launch.output_file.empty() ? out[1] : open(launch.output_file.c_str(), O_WRONLY), STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(126);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    for (const std::string& variable : launch.environment) putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> argv;
    if (!launch.without_name) {
      argv.push_back(const_cast<char*>(VERSIFAX_BINARY));
      for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    execv(VERSIFAX_BINARY, argv.data());
    _exit(127);
  }
  for (int fd : {in[0], out[1], err[1]}) close(fd);
  if (!launch.input_file.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  return Child{pid, in[1], out[0], err[0]};
}

inline Child start(const std::vector<std::string>& args) {
  Launch launch;
  launch.args = args;
  return start(launch);
}

// Reads until the text read ends with `marker`, the stream ends, or five seconds pass.
inline std::string read_until(int fd, const std::string& marker) {
  std::string got;
  while (got.size() < marker.size() || got.compare(got.size() - marker.size(), marker.size(), marker) != 0) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 5000) <= 0) break;
    char chunk[4096];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  return got;
}

// What the child wrote to standard output and standard error, read together
// until it closes both.
struct Output {
  std::string out;
  std::string err;
};

inline Output read_to_end(const Child& child) {
  Output output;
  pollfd streams[2] = {{child.from_child, POLLIN, 0}, {child.errors_from_child, POLLIN, 0}};
  std::string* texts[2] = {&output.out, &output.err};
  for (int open = 2; open > 0;) {
    if (poll(streams, 2, 10000) <= 0) break;
    for (int k = 0; k < 2; ++k) {
      if (streams[k].fd < 0 || streams[k].revents == 0) continue;
      char chunk[65536];
      ssize_t n = read(streams[k].fd, chunk, sizeof chunk);
      if (n > 0) {
        texts[k]->append(chunk, static_cast<size_t>(n));
      } else {
        streams[k].fd = -1;
        --open;
      }
    }
  }
  return output;
}

// Closes the child's streams and waits for it; returns its exit status, or
// 128 and the signal that ended it.
inline int finish(Child child) {
  if (child.to_child >= 0) close(child.to_child);
  close(child.from_child);
  close(child.errors_from_child);
  int status = 0;
  waitpid(child.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What a whole run of the binary gave.
struct Finished {
  Output output;
  int status;
};

// Runs the binary with `args` and all of `input` on standard input.
inline Finished run_to_end(const std::vector<std::string>& args, const std::string& input) {
  Child child = start(args);
  EXPECT_EQ(write(child.to_child, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(child.to_child);
  child.to_child = -1;
  Output output = read_to_end(child);
  return Finished{output, finish(child)};
}

// Runs the binary as run_to_end does; returns its standard output, which
// must come with the exit status `status`.
inline std::string run_with_input(const std::vector<std::string>& args, const std::string& input, int status) {
  Finished ran = run_to_end(args, input);
  EXPECT_EQ(ran.status, status);
  return ran.output.out;
}
