// Runs the binary with pipes on both standard streams, as a program that
// drives it would, and on poet files that cannot be read whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string worked_example_seed_1 =
    "\n\nThe king looks at the moon,\n"
    "The queen hides herself from the queen,\n"
    "Oh she hides herself from the king,\n"
    "Oh the king gives his heart to the queen,\n"
    "The queen hides herself from the king,\n"
    "Alas she hides herself from him.\n"
    "\nENTER TO CONTINUE - Q = QUIT\n";

struct Child {
  pid_t pid;
  int to_child;
  int from_child;
};

// Starts the binary with `args`; descriptors without close-on-exec stay open in it.
Child start(const std::vector<std::string>& args) {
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
std::string read_until(int fd, const std::string& marker) {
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

int finish(Child child) {
  close(child.to_child);
  close(child.from_child);
  int status = 0;
  waitpid(child.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(PipeTest, WholePoemAndPromptArriveBeforeTheProgramWaits) {
  Child child = start({VERSIFAX_POETS "/worked.txt", "-S1"});
  const std::string prompt = "\nENTER TO CONTINUE - Q = QUIT\n";
  EXPECT_EQ(read_until(child.from_child, prompt), worked_example_seed_1);
  ASSERT_EQ(write(child.to_child, "\n", 1), 1);
  std::string second = read_until(child.from_child, prompt);
  EXPECT_EQ(second.substr(0, 2), "\n\n");
  EXPECT_EQ(std::count(second.begin(), second.end(), '.'), 1) << second;
  ASSERT_EQ(write(child.to_child, "q", 1), 1);
  EXPECT_EQ(read_until(child.from_child, "[end]"), "");
  EXPECT_EQ(finish(child), 1);
}

TEST(PipeTest, PipeAsPoetFileCannotBeSized) {
  int poet[2];
  ASSERT_EQ(pipe(poet), 0);
  ASSERT_EQ(fcntl(poet[1], F_SETFD, FD_CLOEXEC), 0);
  Child child = start({"/dev/fd/" + std::to_string(poet[0])});
  close(poet[0]);
  ASSERT_EQ(write(poet[1], "&EXCLAMATIONS\n", 14), 14);
  close(poet[1]);
  EXPECT_EQ(read_until(child.from_child, "[end]"), "Trouble reading poet file\nCouldnt load poet\n");
  EXPECT_EQ(finish(child), 1);
}

TEST(LargeFileTest, FileTooLargeForThe32BitCountsIsRefused) {
  // A sparse file of 2^31 - 1 bytes: refused before anything is allocated for it.
  std::string path = "/tmp/versifax-large-" + std::to_string(getpid());
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 2147483647), 0);
  close(fd);
  Child child = start({path});
  EXPECT_EQ(read_until(child.from_child, "[end]"), "Trouble reading poet file\nCouldnt load poet\n");
  EXPECT_EQ(finish(child), 1);
  unlink(path.c_str());
}

}  // namespace
