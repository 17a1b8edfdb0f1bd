// The library's calls on the test heap: every request of every call failing
// in turn returns the failure and leaves nothing behind, and vocabularies
// keep to their own memory.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/poet_text.h"
#include "support/test_platform.h"
#include "versifax.h"

namespace {

std::string worked() {
  std::ifstream in(VERSIFAX_POETS "/worked.txt", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What a host sees of one call: its status and its text.
std::string seen(int status, char* text) {
  std::string result = "[" + std::to_string(status) + "] " + (text != nullptr ? text : "(no text)");
  versifax_free_text(text);
  return result;
}

// A host's whole use of the library on `text`: load it, compose with a
// composer and alone, check it and a broken copy, and release everything.
// Returns what each call gave, in order, up to the first that failed.
std::vector<std::string> host(const std::string& text) {
  std::vector<std::string> calls;
  versifax_poet* poet;
  char* message;
  int status = versifax_load_bytes(text.data(), text.size(), &poet, &message);
  calls.push_back(seen(status, message));
  if (status != VERSIFAX_OK) return calls;
  versifax_composer* composer;
  status = versifax_new_composer(poet, &composer, &message);
  calls.push_back(seen(status, message));
  if (status == VERSIFAX_OK) {
    uint32_t seed = 1;
    for (int i = 0; i < 2; ++i) {
      const char* poem;
      size_t length;
      status = versifax_compose_with(composer, &seed, 6, 60, &poem, &length, &message);
      calls.push_back(status == VERSIFAX_OK ? "[0] " + std::string(poem, length) : seen(status, message));
    }
    versifax_free_composer(composer);
  }
  uint32_t seed = 18;
  char* poem;
  status = versifax_compose(poet, &seed, 6, 60, &poem, &message);
  calls.push_back(status == VERSIFAX_OK ? seen(status, poem) : seen(status, message));
  if (status != VERSIFAX_OK) {
    EXPECT_EQ(seed, 18u) << "a poem not handed out moves the seed on";
  }
  versifax_free_poet(poet);
  char* report;
  status = versifax_check(text.data(), text.size(), &report);
  calls.push_back(seen(status, report));
  std::string broken = text.substr(0, text.find("&VERBS"));
  status = versifax_check(broken.data(), broken.size(), &report);
  calls.push_back(seen(status, report));
  return calls;
}

// The end of a refused request: "Couldnt allocate N bytes" and "Ran out of
// memory", or that message alone when the call could not begin.
bool is_refusal(const std::string& call) {
  const std::string tail = " bytes\nRan out of memory\n";
  return call == "[2] Ran out of memory\n" ||
         (call.rfind("[2] ", 0) == 0 && call.find("Couldnt allocate ") != std::string::npos &&
          call.compare(call.size() - tail.size(), tail.size(), tail) == 0);
}

TEST(LibraryApiTest, EveryRequestOfEveryCallFailsInTurnAndReturns) {
  reset_test_platform();
  std::vector<std::string> normal = host(worked());
  ASSERT_EQ(normal.size(), 7u);
  ASSERT_EQ(normal[5].substr(0, 13), "[0] Types: 2\n");
  ASSERT_EQ(normal[6].substr(0, 21), "[1] No line is &VERBS") << normal[6];
  EXPECT_EQ(heap_blocks_outstanding(), 0);
  int64_t requests = heap_request_count();
  for (int64_t k = 1; k <= requests; ++k) {
    reset_test_platform();
    fail_heap_request_at(k);
    std::vector<std::string> calls = host(worked());
    EXPECT_EQ(heap_blocks_outstanding(), 0) << "request " << k;
    EXPECT_EQ(heap_misuse_count(), 0) << "request " << k;
    // The calls before the one that met the refusal gave what they always
    // give; that one returned the refusal; and the host went on.
    size_t failed = 0;
    while (failed < calls.size() && failed < normal.size() && calls[failed] == normal[failed]) ++failed;
    ASSERT_LT(failed, calls.size()) << "request " << k << " changed nothing";
    EXPECT_TRUE(is_refusal(calls[failed])) << "request " << k << ": " << calls[failed];
  }
}

TEST(LibraryApiTest, EachVocabularyIsReleasedWithItsOwnBlocksOnly) {
  reset_test_platform();
  std::string first_text = worked();
  std::string second_text = poet_text("cat(it)/a/\ndog(he)/a/\n", "/a/a/\n*sub chases *obj\n");
  versifax_poet* first;
  versifax_poet* second;
  char* message;
  ASSERT_EQ(versifax_load_bytes(first_text.data(), first_text.size(), &first, &message), VERSIFAX_OK);
  int64_t one = heap_blocks_outstanding();
  ASSERT_EQ(versifax_load_bytes(second_text.data(), second_text.size(), &second, &message), VERSIFAX_OK);
  int64_t both = heap_blocks_outstanding();
  uint32_t seed = 5;
  char* before;
  ASSERT_EQ(versifax_compose(second, &seed, 6, 60, &before, &message), VERSIFAX_OK);
  versifax_free_poet(first);
  EXPECT_EQ(heap_blocks_outstanding(), both - one + 1);  // the second's blocks and its poem stay
  seed = 5;
  char* after;
  ASSERT_EQ(versifax_compose(second, &seed, 6, 60, &after, &message), VERSIFAX_OK);
  EXPECT_STREQ(after, before);
  versifax_free_text(before);
  versifax_free_text(after);
  versifax_free_poet(second);
  EXPECT_EQ(heap_blocks_outstanding(), 0);
}

TEST(LibraryApiTest, AFaultOfTheFileEndsOnlyTheCall) {
  reset_test_platform();
  std::string text = poet_text("cat(it)/a/\nthe king/a/\n", "/a/a/\n*sub sees *obj\n");
  versifax_poet* poet;
  char* message;
  EXPECT_EQ(versifax_load_bytes(text.data(), text.size(), &poet, &message), VERSIFAX_FAULT);
  EXPECT_EQ(poet, nullptr);
  EXPECT_STREQ(message, "Trouble on line:\nthe king/a/\nCouldnt find genda of noun\nIt went wrong\n");
  versifax_free_text(message);
  EXPECT_EQ(captured_output, "");  // the library prints nothing
  EXPECT_EQ(heap_blocks_outstanding(), 0);
}

TEST(LibraryApiTest, AFileThatDoesNotLoadGivesItsFaultOrALackOfMemoryWhereverMemoryRunsOut) {
  reset_test_platform();
  std::string broken = worked().substr(0, worked().find("&VERBS"));
  char* message;
  versifax_poet* poet;
  ASSERT_EQ(versifax_load_bytes(broken.data(), broken.size(), &poet, &message), VERSIFAX_FAULT);
  const std::string fault = message;
  versifax_free_text(message);
  int64_t requests = heap_request_count();
  for (int64_t k = 1; k <= requests; ++k) {
    reset_test_platform();
    fail_heap_request_at(k);
    int status = versifax_load_bytes(broken.data(), broken.size(), &poet, &message);
    std::string call = seen(status, message);
    // Even a fault's message that cannot be had, or is cut short, is a lack of memory.
    EXPECT_TRUE(call == "[1] " + fault || is_refusal(call)) << "request " << k << ": " << call;
    EXPECT_EQ(heap_blocks_outstanding(), 0) << "request " << k;
  }
}

TEST(LibraryApiTest, ACallerMayAskForTheStatusAlone) {
  reset_test_platform();
  std::string text = worked();
  std::string broken = text.substr(0, text.find("&VERBS"));
  versifax_poet* poet;
  EXPECT_EQ(versifax_load_bytes(broken.data(), broken.size(), &poet, nullptr), VERSIFAX_FAULT);
  ASSERT_EQ(versifax_load_bytes(text.data(), text.size(), &poet, nullptr), VERSIFAX_OK);
  versifax_composer* composer;
  ASSERT_EQ(versifax_new_composer(poet, &composer, nullptr), VERSIFAX_OK);
  uint32_t seed = 1;
  const char* poem;
  size_t length;
  EXPECT_EQ(versifax_compose_with(composer, &seed, 6, 60, &poem, &length, nullptr), VERSIFAX_OK);
  versifax_free_composer(composer);
  char* alone;
  fail_heap_request_at(1);
  EXPECT_EQ(versifax_compose(poet, &seed, 6, 60, &alone, nullptr), VERSIFAX_NO_MEMORY);
  versifax_free_poet(poet);
  EXPECT_EQ(heap_blocks_outstanding(), 0);
}

TEST(LibraryApiTest, NoBytesAtAllAreABadArgument) {
  versifax_poet* poet;
  char* text;
  EXPECT_EQ(versifax_load_bytes(nullptr, 0, &poet, &text), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_check(nullptr, 0, &text), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_load_bytes("", 0, &poet, &text), VERSIFAX_FAULT);  // an empty file
  versifax_free_text(text);
}

TEST(LibraryApiTest, AReportGivesItsNumberOfFindings) {
  struct Case {
    const char* report;
    int32_t findings;
  } cases[] = {
      {"Types: 1\nNouns: 1\nVerbs: 1\nExclamations: 1\nQualities: 0\n0 findings\n", 0},
      {"Line 3: verb \"x\" lacked \"*obj\", which was added\n1 finding\n", 1},
      {"No line is &NOUNS\n12 findings\n", 12},
      {"", -1},
      {"3 findings", -1},
      {"findings\n", -1},
      {nullptr, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(versifax_report_findings(c.report), c.findings) << (c.report != nullptr ? c.report : "NULL");
}

TEST(LibraryApiTest, AVocabularySaysWhetherItHoldsForms) {
  struct Case {
    std::string text;
    int holds;
  } cases[] = {
      {poet_text("the king(he)/a/\n"), 0},
      {poet_text("the king(he)/a/\n", "/a/a/\n*sub {waits|wait} for *obj\n"), 1},
      {poet_text("the king(he)/a/\n", "/a/a/\n*sub carried {*obj} off *obj\n"), 1},
      {poet_text("{I|me}(i)/a/\n"), 1},
      {poet_text("the king(he)/a/\n", "/a/a/\n*sub sees *obj\n", "/a/\n{shadow|shade}(it)/a/\n"), 1},
  };
  for (const Case& c : cases) {
    versifax_poet* poet;
    ASSERT_EQ(versifax_load_bytes(c.text.data(), c.text.size(), &poet, nullptr), VERSIFAX_OK) << c.text;
    EXPECT_EQ(versifax_holds_forms(poet), c.holds) << c.text;
    versifax_free_poet(poet);
  }
  EXPECT_EQ(versifax_holds_forms(nullptr), 0);
}

TEST(LibraryApiTest, TheVersionMacrosAreTheLibrarysVersion) {
  EXPECT_EQ(std::to_string(VERSIFAX_VERSION_MAJOR) + "." + std::to_string(VERSIFAX_VERSION_MINOR) + "." +
                std::to_string(VERSIFAX_VERSION_PATCH),
            versifax_version());
}

}  // namespace
