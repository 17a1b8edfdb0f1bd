// Runs the binary with pipes on both standard streams, as a program that
// drives it would, and on poet files that cannot be read whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"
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

// The bytes of the shipped vocabulary, after enough comment lines that a
// reader must grow its block to hold them: a comment line loads as nothing.
std::string padded_vocabulary() {
  std::string bytes;
  while (bytes.size() < 300000) bytes += "; a comment line that loads as nothing at all, to make the file large\n";
  std::ifstream in(VERSIFAX_EXAMPLES "/poet.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return bytes + text.str();
}

// Writes `bytes` to a new pipe from a child process of its own, since a pipe
// holds less than they may be; returns the pipe's reading end.
int pipe_holding(const std::string& bytes) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  pid_t writer = fork();
  if (writer == 0) {
    close(ends[0]);
    bool whole = write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    _exit(whole ? 0 : 1);
  }
  close(ends[1]);
  return ends[0];
}

// Runs the binary with `args`, in which "POET" stands for a pipe that holds
// `bytes`, as a process substitution gives it, and "-" for standard input,
// which then holds them too; the pipe's writer is waited for.
Finished run_with_poet_pipe(std::vector<std::string> args, const std::string& bytes) {
  int poet = pipe_holding(bytes);
  EXPECT_EQ(fcntl(poet, F_SETFD, 0), 0);  // the child inherits it
  for (std::string& arg : args)
    if (arg == "POET") arg = "/dev/fd/" + std::to_string(poet);
  Finished ran =
      std::find(args.begin(), args.end(), "-") == args.end() ? run_to_end(args, "") : run_to_end(args, bytes);
  close(poet);
  while (wait(nullptr) > 0) {
  }
  return ran;
}

// Runs the binary with `args` after the path of a regular file of `bytes`.
Finished run_with_poet_file(std::vector<std::string> args, const std::string& bytes) {
  std::string path = "/tmp/versifax-pipe-test-" + std::to_string(getpid()) + ".txt";
  std::ofstream(path, std::ios::binary) << bytes;
  args.insert(args.begin(), path);
  Finished ran = run_to_end(args, "");
  unlink(path.c_str());
  return ran;
}

TEST(PipeTest, APipeOrStandardInputLoadsAsARegularFileOfItsBytes) {
  std::string bytes = padded_vocabulary();
  for (std::vector<std::string> options :
       {std::vector<std::string>{"-N3", "-S7"}, {"-N2", "-S1", "-F", "-I"}, {"-C"}}) {
    Finished file = run_with_poet_file(options, bytes);
    std::vector<std::string> from_pipe = options, from_input = options;
    from_pipe.insert(from_pipe.begin(), "POET");
    from_input.insert(from_input.begin(), "-");
    for (const auto& args : {from_pipe, from_input}) {
      Finished piped = run_with_poet_pipe(args, bytes);
      EXPECT_EQ(piped.output.out, file.output.out) << args[0] << " " << options[0];
      EXPECT_EQ(piped.status, file.status) << args[0] << " " << options[0];
    }
    EXPECT_EQ(file.status, 0) << options[0];
  }
}

TEST(PipeTest, AnEmptyPipeLoadsAsAnEmptyFile) {
  Finished file = run_with_poet_file({"-N1"}, "");
  Finished piped = run_with_poet_pipe({"POET", "-N1"}, "");
  EXPECT_EQ(piped.output.out, file.output.out);
  EXPECT_EQ(piped.status, 1);
}

std::string without(std::string text, const std::string& part) {
  for (size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
  return text;
}

const std::string shipped = VERSIFAX_EXAMPLES "/poet.txt";

TEST(BatchTest, BatchOutputIsTheInteractiveOutputWithoutPrompts) {
  for (const char* seed : {"-S1", "-S7", "-S18", "-S4000000000"}) {
    std::string interactive = run_with_input({shipped, seed, "-W30"}, "abcq", 1);
    std::string batch = run_with_input({shipped, "-N4", seed, "-W30"}, "", 0);
    EXPECT_EQ(without(interactive, "\nENTER TO CONTINUE - Q = QUIT\n"), batch) << seed;
    EXPECT_EQ(std::count(batch.begin(), batch.end(), '.'), 4) << seed;
  }
}

TEST(BatchTest, EverySeedLineReproducesItsPoem) {
  for (std::string fluent : {"-L3", "-F"}) {
    std::string batch = run_with_input({shipped, "-N8", "-I", "-S99", "-L3", fluent}, "", 0);
    int seeds = 0;
    for (size_t at = 0; (at = batch.find("\n\n-S", at)) != std::string::npos; ++seeds) {
      size_t seed_end = batch.find('\n', at + 2);
      size_t next = batch.find("\n\n-S", seed_end);
      std::string seed = batch.substr(at + 2, seed_end - at - 2);
      std::string poem = batch.substr(seed_end + 1, (next == std::string::npos ? batch.size() : next) - seed_end - 1);
      std::string again = run_with_input({shipped, seed, "-N1", "-L3", fluent}, "", 0);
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

TEST(ConsoleTest, AFileThatDoesNotLoadIsNamedOnStandardErrorWithTheLibrarysReason) {
  char folder[] = "/tmp/versifax-reasons-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string missing = std::string(folder) + "/missing.txt", broken = std::string(folder) + "/broken.txt";
  std::ofstream(broken) << "&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n";
  struct Case {
    std::string path;
    std::string out;
    std::string err;
  } cases[] = {
      {missing, "Unable to open poet file\nCouldnt load poet\n",
       "versifax: cannot open " + missing + ": No such file or directory\n"},
      {folder, "Trouble reading poet file\nCouldnt load poet\n",
       "versifax: cannot read " + std::string(folder) + ": Is a directory\n"},
      {broken, "Couldnt allocate 0 bytes\nRan out of memory\n",
       "versifax: " + broken + " does not load: versifax " + broken + " -C says why and how to mend it\n"},
  };
  for (const Case& c : cases) {
    Finished ran = run_to_end({c.path, "-N1"}, "");
    EXPECT_EQ(ran.output.out, c.out) << c.path;
    EXPECT_EQ(ran.output.err, c.err) << c.path;
    EXPECT_EQ(ran.status, 1) << c.path;
  }
  unlink(broken.c_str());
  rmdir(folder);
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

// A rhymed batch from circus.txt with these variables set.
Output rhymed_poems(std::vector<std::string> environment) {
  Launch launch;
  launch.args = {VERSIFAX_EXAMPLES "/circus.txt", "-F", "-Raabb", "-M6-12", "-S3", "-N5"};
  launch.input_file = "/dev/null";
  launch.environment = std::move(environment);
  Child child = start(launch);
  Output output = read_to_end(child);
  EXPECT_EQ(finish(child), 0) << output.err;
  return output;
}

// The inode of the file at `path`, or 0 where there is none: a cache file
// written again is a new file.
ino_t inode_of(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// A cache folder that cannot be made: the run keeps no phonemes.
const char without_cache[] = "XDG_CACHE_HOME=/proc/versifax-none";

// A run with a scheme or a count keeps the phonemes it hears in the user's
// cache folder, and a run after takes them from there: the same poems.
TEST(ConsoleTest, TheSoundOfAVocabularyIsKeptInTheCacheFolderAndGivesTheSamePoems) {
  Output without = rhymed_poems({without_cache});
  if (without.err.find("no espeak-ng") != std::string::npos)
    GTEST_SKIP() << "this build has no espeak-ng (libespeak-ng-dev)";
  ScratchFolder folder;
  const std::string xdg = "XDG_CACHE_HOME=" + folder.path + "/cache", kept = folder.path + "/cache/versifax";
  EXPECT_EQ(rhymed_poems({xdg}).out, without.out);
  struct stat file, kept_folder;
  ASSERT_EQ(stat((kept + "/phonemes").c_str(), &file), 0);
  ASSERT_EQ(stat(kept.c_str(), &kept_folder), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(kept_folder.st_mode & 0777, 0700u);
  // Taken from the file, which nothing heard anew writes again.
  EXPECT_EQ(rhymed_poems({xdg}).out, without.out);
  EXPECT_EQ(inode_of(kept + "/phonemes"), file.st_ino);
  // A cache folder that is no absolute path is passed by for ~/.cache.
  const std::string home = folder.path + "/home";
  std::filesystem::create_directory(home);
  EXPECT_EQ(rhymed_poems({"XDG_CACHE_HOME=cache", "HOME=" + home}).out, without.out);
  EXPECT_TRUE(std::filesystem::exists(home + "/.cache/versifax/phonemes"));
}

// espeak-ng may compile a dictionary into its data folder in place: the
// phonemes kept from before are then heard again.
TEST(ConsoleTest, ADictionaryChangedInPlaceHasTheVocabularyHeardAgain) {
  std::string system_data;
  for (const char* place : {"/usr/lib/x86_64-linux-gnu/espeak-ng-data", "/usr/lib/aarch64-linux-gnu/espeak-ng-data",
                            "/usr/share/espeak-ng-data", "/usr/local/share/espeak-ng-data"})
    if (std::filesystem::exists(std::string(place) + "/en_dict")) system_data = place;
  if (system_data.empty()) GTEST_SKIP() << "no espeak-ng data folder with en_dict in the usual places";
  if (rhymed_poems({without_cache}).err.find("no espeak-ng") != std::string::npos)
    GTEST_SKIP() << "this build has no espeak-ng (libespeak-ng-dev)";
  // A data folder of the test's own: the system's files, the dictionary copied.
  ScratchFolder folder;
  const std::string data = folder.path + "/data/espeak-ng-data", dictionary = data + "/en_dict";
  std::filesystem::create_directories(data);
  for (const auto& entry : std::filesystem::directory_iterator(system_data))
    if (entry.path().filename() != "en_dict")
      std::filesystem::create_symlink(entry.path(), data + "/" + entry.path().filename().string());
  std::filesystem::copy_file(system_data + "/en_dict", dictionary);
  const std::vector<std::string> environment = {"XDG_CACHE_HOME=" + folder.path + "/cache",
                                                "ESPEAK_DATA_PATH=" + folder.path + "/data"};
  const std::string cache = folder.path + "/cache/versifax/phonemes";
  const std::string poems = rhymed_poems(environment).out;
  ino_t first = inode_of(cache);
  EXPECT_EQ(rhymed_poems(environment).out, poems);
  EXPECT_EQ(inode_of(cache), first) << "taken from the cache";
  std::string bytes;
  {
    std::ifstream in(dictionary, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(dictionary, std::ios::binary | std::ios::trunc) << bytes;  // the same file, changed in place
  EXPECT_EQ(rhymed_poems(environment).out, poems);
  EXPECT_NE(inode_of(cache), first) << "heard again and kept anew";
}

}  // namespace
