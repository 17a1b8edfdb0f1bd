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

#include "child.h"

namespace {

const std::string worked_example_seed_1 =
    "\n\nThe king looks at the moon,\n"
    "The queen hides herself from the queen,\n"
    "Oh she hides herself from the king,\n"
    "Oh the king gives his heart to the queen,\n"
    "The queen hides herself from the king,\n"
    "Alas she hides herself from him.\n"
    "\nENTER TO CONTINUE - Q = QUIT\n";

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

// Runs the binary with `args` on a pipe as its poet file, holding "&EXCLAMATIONS\n".
std::string run_on_pipe(std::vector<std::string> args) {
  int poet[2];
  EXPECT_EQ(pipe(poet), 0);
  EXPECT_EQ(fcntl(poet[1], F_SETFD, FD_CLOEXEC), 0);
  // Written before the child starts: it may refuse the pipe and end before a
  // later write, which would then end this test by SIGPIPE.
  EXPECT_EQ(write(poet[1], "&EXCLAMATIONS\n", 14), 14);
  close(poet[1]);
  args.insert(args.begin(), "/dev/fd/" + std::to_string(poet[0]));
  Child child = start(args);
  close(poet[0]);
  std::string output = read_until(child.from_child, "[end]");
  EXPECT_EQ(finish(child), 1);
  return output;
}

TEST(PipeTest, PipeAsPoetFileCannotBeSized) {
  EXPECT_EQ(run_on_pipe({}), "Trouble reading poet file\nCouldnt load poet\n");
  std::string check = run_on_pipe({"-C"});
  EXPECT_EQ(check.substr(check.find(" whole: ")),
            " whole: Illegal seek. Give a regular file, not a pipe or a folder.\n1 finding\n");
}

std::string without(std::string text, const std::string& part) {
  for (size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
  return text;
}

const std::string shipped = VERSIFAX_EXAMPLES "/poet.txt";

TEST(BatchTest, BatchOutputIsTheInteractiveOutputWithoutPrompts) {
  for (const char* seed : {"-S1", "-S7", "-S18", "-S4000000000"}) {
    std::string interactive = run_with_input({shipped, seed, "-W30"}, "abcq");
    std::string batch = run_with_input({shipped, "-N4", seed, "-W30"}, "");
    EXPECT_EQ(without(interactive, "\nENTER TO CONTINUE - Q = QUIT\n"), batch) << seed;
    EXPECT_EQ(std::count(batch.begin(), batch.end(), '.'), 4) << seed;
  }
}

TEST(BatchTest, EverySeedLineReproducesItsPoem) {
  for (std::string fluent : {"-L3", "-F"}) {
    std::string batch = run_with_input({shipped, "-N8", "-I", "-S99", "-L3", fluent}, "");
    int seeds = 0;
    for (size_t at = 0; (at = batch.find("\n\n-S", at)) != std::string::npos; ++seeds) {
      size_t seed_end = batch.find('\n', at + 2);
      size_t next = batch.find("\n\n-S", seed_end);
      std::string seed = batch.substr(at + 2, seed_end - at - 2);
      std::string poem = batch.substr(seed_end + 1, (next == std::string::npos ? batch.size() : next) - seed_end - 1);
      std::string again = run_with_input({shipped, seed, "-N1", "-L3", fluent}, "");
      EXPECT_EQ(again, "\n\n" + poem) << seed << " " << fluent;
      at = seed_end;
    }
    EXPECT_EQ(seeds, 8) << fluent;
  }
}

TEST(CheckTest, ShippedVocabulariesHaveNoFindings) {
  for (const char* name : {"/poet.txt", "/sea.txt", "/city-night.txt", "/mountain-winter.txt"}) {
    Finished checked = run_to_end({VERSIFAX_EXAMPLES + std::string(name), "-C"}, "");
    std::string report = checked.output.out;
    EXPECT_EQ(report.substr(report.rfind('\n', report.size() - 2) + 1), "0 findings\n") << report;
    EXPECT_EQ(checked.status, 0) << name;
  }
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
  child = start({path, "-C"});
  EXPECT_EQ(
      read_until(child.from_child, "[end]"),
      path + " holds 2147483647 bytes, too many: a poet file must be smaller than 2147483647 bytes.\n1 finding\n");
  EXPECT_EQ(finish(child), 1);
  unlink(path.c_str());
}

TEST(ConsoleTest, AWriteThatFailsEndsTheProgramAtOnceWithItsReason) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full to write to";
  Launch launch;
  launch.args = {VERSIFAX_POETS "/worked.txt", "-N100000", "-S1"};
  launch.output_file = "/dev/full";
  Child child = start(launch);
  Output output = read_to_end(child);
  EXPECT_EQ(finish(child), 2);
  EXPECT_EQ(output.err, "versifax: cannot write to standard output: No space left on device\n");
}

TEST(ConsoleTest, WithoutAPoetFileEveryPlaceLookedInIsNamed) {
  if (access(VERSIFAX_INSTALLED_POET, F_OK) == 0) GTEST_SKIP() << VERSIFAX_INSTALLED_POET << " is installed";
  char folder[] = "/tmp/versifax-empty-XXXXXX";  // which holds no poet.txt
  ASSERT_NE(mkdtemp(folder), nullptr);
  Launch launch;
  launch.directory = folder;
  Child child = start(launch);
  Output output = read_to_end(child);
  EXPECT_EQ(finish(child), 1);
  rmdir(folder);
  EXPECT_EQ(output.out, "Unable to open poet file\nCouldnt load poet\n");
  EXPECT_EQ(output.err,
            "versifax: cannot open poet.txt: No such file or directory\n"
            "versifax: cannot open " VERSIFAX_INSTALLED_POET ": No such file or directory\n");
}

}  // namespace
