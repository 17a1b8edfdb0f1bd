// Poet files that anyone may have written: each must end with the program's
// own message or with poems, and release everything it took.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "driver/driver.h"
#include "poet/poet.h"
#include "support/poet_text.h"
#include "support/test_platform.h"
#include "versifax.h"

namespace {

const std::string prompt = "\nENTER TO CONTINUE - Q = QUIT\n";

// Loads `poet` from memory and runs the poem loop as "-S1 -L1" set it, with
// no input; or prints the message of a load that fails, as the program does.
std::string run_on(const std::string& poet) {
  reset_test_platform();
  Settings settings = new_settings();
  versifax_options_set_lines(settings.poem.get(), 1);
  versifax_poet* loaded;
  char* message;
  std::string output;
  if (versifax_load_bytes(poet.data(), poet.size(), &loaded, &message) != VERSIFAX_OK) {
    output = std::string(message) + "[status 1]";
    versifax_free_text(message);
  } else {
    output = output_of_end([&] { run_poems(loaded, settings, 1); });
  }
  settings.poem.reset();  // the one record the run leaves to its caller
  EXPECT_EQ(heap_blocks_outstanding(), 0);
  EXPECT_EQ(heap_misuse_count(), 0);
  return output;
}

const std::string no_types = "Couldnt allocate 0 bytes\nRan out of memory\n[status 1]";
const std::string no_markers = "Couldnt find &EXCLAMATIONS\nCouldnt load poet\n[status 1]";

TEST(HostileFileTest, RandomBytesWithoutNul) {
  std::mt19937 generator(2026);
  std::string bytes(1 << 20, '\0');
  for (char& byte : bytes) byte = static_cast<char>(1 + generator() % 255);
  EXPECT_EQ(run_on(bytes), no_markers);
}

TEST(HostileFileTest, LeadingNulHidesTheWholeFile) {
  EXPECT_EQ(run_on(std::string(1, '\0') + poet_text("cat(it)/a/\n", "/a/a/\n*sub sees *obj\n")), no_types);
}

TEST(HostileFileTest, CarriageReturnsOnly) { EXPECT_EQ(run_on(std::string(1 << 20, '\r')), no_types); }

TEST(HostileFileTest, FiftyMegabytesInOneLine) {
  std::string line;
  line.reserve(50 << 20);
  while (line.size() < (50 << 20)) line += "ab/";
  EXPECT_EQ(run_on(line), no_markers);
}

TEST(HostileFileTest, NounLineWithAMillionSlashes) {
  // Every stretch is the one type "//"; the line declares 999999 of them.
  std::string poet = poet_text("cat(it)" + std::string(1000000, '/') + "\n", "///\n*sub sees *obj\n");
  EXPECT_EQ(run_on(poet), "\n\nCat sees cat.\n" + prompt + "[status 1]");
}

TEST(HostileFileTest, HundredThousandDistinctTypes) {
  std::string nouns;
  for (int i = 0; i < 100000; ++i) nouns += "n" + std::to_string(i) + "(it)/common/t" + std::to_string(i) + "/\n";
  // Seed 1 draws 48271 and 182605794 for the two nouns.
  EXPECT_EQ(run_on(poet_text(nouns, "/common/common/\n*sub sees *obj\n")),
            "\n\nN48271 sees n5794.\n" + prompt + "[status 1]");
}

}  // namespace
