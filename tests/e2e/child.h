// The binary as a child process, with pipes on both standard streams.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct Child {
  pid_t pid;
  int to_child;
  int from_child;
};

// Starts the binary with `args`; descriptors without close-on-exec stay open in it.
inline Child start(const std::vector<std::string>& args) {
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    std::vector<char*> argv{const_cast<char*>(VERSIFAX_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(VERSIFAX_BINARY, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  return Child{pid, in[1], out[0]};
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

inline int finish(Child child) {
  if (child.to_child >= 0) close(child.to_child);
  close(child.from_child);
  int status = 0;
  waitpid(child.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the binary with `args` and all of `input` on standard input; returns its output.
inline std::string run_with_input(const std::vector<std::string>& args, const std::string& input) {
  Child child = start(args);
  EXPECT_EQ(write(child.to_child, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(child.to_child);
  child.to_child = -1;
  std::string output = read_until(child.from_child, "[end]");
  EXPECT_EQ(finish(child), 1);
  return output;
}
