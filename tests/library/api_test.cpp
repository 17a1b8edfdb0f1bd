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

// Runs the library's C calls as a host would, on a test heap that counts requests and blocks and
// can refuse a chosen request. host() turns a whole session into a list of strings, one for each
// call made, so that a run with a refusal can be compared entry by entry with a run without one.
// seen() and seen_check() build those strings and release what the call handed out, so a block
// count of zero afterwards means the library kept nothing. Tests that count heap blocks or
// requests begin with reset_test_platform(). The others pin down ownership, seeds, null and empty
// arguments, and the records of a check.
std::string worked() {
  std::ifstream in(VERSIFAX_POETS "/worked.txt", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What a host sees of one call: its status and its text.
std::string seen(int status, char* text) {
  // The text is copied before it is released, so the result outlives it. A call that gives no text
  // still makes an entry: status 0 with null reads "[0] (no text)".
  std::string result = "[" + std::to_string(status) + "] " + (text != nullptr ? text : "(no text)");
  versifax_free_text(text);
  return result;
}

// What a host sees of a check: its status, and its report, or its message.
std::string seen_check(int status, versifax_findings* findings, char* message) {
  // Null findings mean the check had no record to give, and then the message tells why. Otherwise
  // the report is copied first, because it belongs to the findings and goes with them.
  if (findings == nullptr) return seen(status, message);
  std::string result = "[" + std::to_string(status) + "] " + versifax_findings_report(findings);
  versifax_free_findings(findings);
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
  // Without a vocabulary there is nothing to compose from, so a failed load leaves a list of one
  // entry.
  if (status != VERSIFAX_OK) return calls;
  versifax_composer* composer;
  status = versifax_new_composer(poet, &composer, &message);
  calls.push_back(seen(status, message));
  // A composer that cannot be had costs just its own two poems. The lone poem and both checks
  // still run, so the list then has five entries instead of seven.
  if (status == VERSIFAX_OK) {
    uint32_t seed = 1;
    for (int i = 0; i < 2; ++i) {
      const char* poem;
      size_t length;
      status = versifax_compose_with(composer, &seed, 6, 60, &poem, &length, &message);
      // This poem stays the composer's: it is read by its length and not released here. The "[0] "
      // matches what seen() writes, so that the entries look alike. The seed carries over, so the
      // second poem starts where the first left it.
      calls.push_back(status == VERSIFAX_OK ? "[0] " + std::string(poem, length) : seen(status, message));
    }
    versifax_free_composer(composer);
  }
  uint32_t seed = 18;
  char* poem;
  status = versifax_compose(poet, &seed, 6, 60, &poem, &message);
  // Here the poem is the caller's own text, so seen() may release it just as it releases a
  // message.
  calls.push_back(status == VERSIFAX_OK ? seen(status, poem) : seen(status, message));
  if (status != VERSIFAX_OK) {
    // A host can therefore try again with the same seed and lose no poem from the sequence.
    EXPECT_EQ(seed, 18u) << "a poem not handed out moves the seed on";
  }
  // The checks below read the text itself and need no vocabulary, so it can go first.
  versifax_free_poet(poet);
  versifax_findings* findings;
  status = versifax_check(text.data(), text.size(), &findings, &message);
  calls.push_back(seen_check(status, findings, message));
  // Cutting the text just before its verbs marker leaves a file whose check must end in a fault.
  std::string broken = text.substr(0, text.find("&VERBS"));
  status = versifax_check(broken.data(), broken.size(), &findings, &message);
  calls.push_back(seen_check(status, findings, message));
  return calls;
}

// The end of a refused request: "Couldnt allocate N bytes" and "Ran out of
// memory", or that message alone when the call could not begin.
bool is_refusal(const std::string& call) {
  const std::string tail = " bytes\nRan out of memory\n";
  // The first form has no size to report. The second is tested at its start, middle and end,
  // because the number varies and other lines may come before it: "[2] Couldnt allocate 64
  // bytes\nRan out of memory\n" passes, while a fault, which starts with "[1] ", does not.
  return call == "[2] Ran out of memory\n" ||
         (call.rfind("[2] ", 0) == 0 && call.find("Couldnt allocate ") != std::string::npos &&
          call.compare(call.size() - tail.size(), tail.size(), tail) == 0);
}

TEST(LibraryApiTest, EveryRequestOfEveryCallFailsInTurnAndReturns) {
  reset_test_platform();
  std::vector<std::string> normal = host(worked());
  // The seven are the load, the new composer, its two poems, the lone poem and the two checks. The
  // assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(normal.size(), 7u);
  ASSERT_EQ(normal[5].substr(0, 13), "[0] Types: 2\n");
  ASSERT_EQ(normal[6].substr(0, 21), "[1] No line is &VERBS") << normal[6];
  // The strings in `normal` are still alive here, so the count covers the library's blocks and not
  // the test's own.
  EXPECT_EQ(heap_blocks_outstanding(), 0);
  // This is the number of requests in a run without refusals, and so the last k worth refusing.
  // Each later run repeats the same calls on the same text, so its k-th request is the one counted
  // here.
  int64_t requests = heap_request_count();
  for (int64_t k = 1; k <= requests; ++k) {
    // The counts start afresh for each k, so that blocks or misuse from one run are not blamed on
    // the next.
    reset_test_platform();
    fail_heap_request_at(k);
    std::vector<std::string> calls = host(worked());
    EXPECT_EQ(heap_blocks_outstanding(), 0) << "request " << k;
    EXPECT_EQ(heap_misuse_count(), 0) << "request " << k;
    // The calls before the one that met the refusal gave what they always
    // give; that one returned the refusal; and the host went on.
    size_t failed = 0;
    while (failed < calls.size() && failed < normal.size() && calls[failed] == normal[failed]) ++failed;
    // If every entry matched, the refusal was swallowed and no caller was told. When the composer
    // is the call refused, entry 0 matches, entry 1 differs, and `failed` is 1.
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
  // With just the first vocabulary loaded, this is its own share of the heap, which the sum below
  // takes away again.
  int64_t one = heap_blocks_outstanding();
  ASSERT_EQ(versifax_load_bytes(second_text.data(), second_text.size(), &second, &message), VERSIFAX_OK);
  int64_t both = heap_blocks_outstanding();
  uint32_t seed = 5;
  char* before;
  ASSERT_EQ(versifax_compose(second, &seed, 6, 60, &before, &message), VERSIFAX_OK);
  versifax_free_poet(first);
  // If the first holds 3 blocks and both hold 5, then 5 - 3 + 1 = 3 must remain: two of the
  // second's and the one poem.
  EXPECT_EQ(heap_blocks_outstanding(), both - one + 1);  // the second's blocks and its poem stay
  // Composing moved the seed on, so it is set back. The same seed must give the same poem, which
  // shows that the second vocabulary lost nothing with the first.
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
  // The second noun has no bracketed part such as "(it)", and that is the fault the message must
  // name, quoting the line.
  std::string text = poet_text("cat(it)/a/\nthe king/a/\n", "/a/a/\n*sub sees *obj\n");
  versifax_poet* poet;
  char* message;
  EXPECT_EQ(versifax_load_bytes(text.data(), text.size(), &poet, &message), VERSIFAX_FAULT);
  // A failed load sets the pointer to null, so the host has no vocabulary to release, just the
  // message.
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
  // The fault's wording from a run with enough memory is copied, as the message is released before
  // the loop compares against it.
  const std::string fault = message;
  versifax_free_text(message);
  // The count includes the requests made for the message itself, so the loop refuses those too.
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
  // The count starts from this call and not from the last reset, so the very next request is
  // refused, though many came before it.
  fail_heap_request_at(1);
  EXPECT_EQ(versifax_compose(poet, &seed, 6, 60, &alone, nullptr), VERSIFAX_NO_MEMORY);
  versifax_free_poet(poet);
  // `alone` was never handed out, so there is nothing of it to release, and messages nobody asked
  // for must not be left on the heap.
  EXPECT_EQ(heap_blocks_outstanding(), 0);
}

TEST(LibraryApiTest, NoBytesAtAllAreABadArgument) {
  versifax_poet* poet;
  char* text;
  EXPECT_EQ(versifax_load_bytes(nullptr, 0, &poet, &text), VERSIFAX_BAD_ARGUMENT);
  versifax_findings* findings;
  EXPECT_EQ(versifax_check(nullptr, 0, &findings, &text), VERSIFAX_BAD_ARGUMENT);
  EXPECT_EQ(versifax_check("", 0, nullptr, &text), VERSIFAX_BAD_ARGUMENT);
  // A null pointer is the caller's mistake, but a valid pointer to no bytes is a file with nothing
  // in it, so it gets a fault.
  EXPECT_EQ(versifax_load_bytes("", 0, &poet, &text), VERSIFAX_FAULT);  // an empty file
  versifax_free_text(text);
}

// The records of a check through every accessor, and what each gives for a
// record or part that is not there.
TEST(LibraryApiTest, TheRecordsOfACheckGiveEachPartOfEachFinding) {
  std::string text = poet_text("the king(he)/person/\nthe moon(it)/thing/\n", "/person/thing/\n*sub looked at\n");
  // The 19 characters replaced are the whole noun entry. The new one adds a type that no other
  // line names, which gives the check something to note.
  text.replace(text.find("the moon(it)/thing/"), 19, "the moon(it)/thing/shiny/");
  versifax_findings* findings;
  char* message;
  ASSERT_EQ(versifax_check(text.data(), text.size(), &findings, &message), VERSIFAX_OK);
  EXPECT_EQ(message, nullptr);
  ASSERT_EQ(versifax_record_count(findings), 2);
  EXPECT_EQ(versifax_findings_count(findings, VERSIFAX_FINDING), 1);
  EXPECT_EQ(versifax_findings_count(findings, VERSIFAX_NOTE), 1);
  // Severities and parts are both asked for by number, and a number that stands for none gives -1,
  // which cannot be mistaken for a count of zero.
  EXPECT_EQ(versifax_findings_count(findings, 2), -1);
  EXPECT_EQ(versifax_record_line(findings, 0), 10);
  EXPECT_EQ(versifax_record_severity(findings, 0), VERSIFAX_FINDING);
  EXPECT_STREQ(versifax_record_kind(findings, 0), "placeholder_added");
  EXPECT_STREQ(versifax_record_message(findings, 0), "verb \"*sub looked at *obj\" lacked \"*obj\", which was added");
  // A record without a fix gives an empty string. Null is kept for a record that is not there, as
  // the loop below shows.
  EXPECT_STREQ(versifax_record_fix(findings, 0), "");
  EXPECT_EQ(versifax_record_line(findings, 1), 6);
  EXPECT_EQ(versifax_record_severity(findings, 1), VERSIFAX_NOTE);
  EXPECT_STREQ(versifax_record_kind(findings, 1), "type_named_once");
  EXPECT_STREQ(versifax_record_text(findings, 1), "type /shiny/ is named on this line only");
  // The three are /person/, /thing/ and the added /shiny/.
  EXPECT_EQ(versifax_findings_part(findings, VERSIFAX_TYPES), 3);
  EXPECT_EQ(versifax_findings_part(findings, VERSIFAX_NOUNS), 2);
  EXPECT_EQ(versifax_findings_part(findings, VERSIFAX_QUALITIES), 0);
  EXPECT_EQ(versifax_findings_part(findings, VERSIFAX_WITH_FORMS), 0);
  EXPECT_EQ(versifax_findings_part(findings, 6), -1);
  EXPECT_EQ(versifax_findings_forms_note(findings), nullptr);
  // With two records the valid indexes are 0 and 1, so these are the nearest on either side.
  for (int32_t index : {-1, 2}) {
    EXPECT_EQ(versifax_record_line(findings, index), -1);
    EXPECT_EQ(versifax_record_severity(findings, index), -1);
    EXPECT_EQ(versifax_record_kind(findings, index), nullptr);
    EXPECT_EQ(versifax_record_text(findings, index), nullptr);
    EXPECT_EQ(versifax_record_message(findings, index), nullptr);
    EXPECT_EQ(versifax_record_fix(findings, index), nullptr);
  }
  versifax_free_findings(findings);

  // A check that ends at a fault has its findings, and no counts.
  std::string broken = text.substr(0, text.find("&VERBS"));
  ASSERT_EQ(versifax_check(broken.data(), broken.size(), &findings, nullptr), VERSIFAX_FAULT);
  // Here -1 means the parts were not counted, where 0 would say that there are none.
  EXPECT_EQ(versifax_findings_part(findings, VERSIFAX_TYPES), -1);
  EXPECT_STREQ(versifax_record_kind(findings, 0), "missing_marker");
  EXPECT_STREQ(versifax_record_message(findings, 0), "No line is &VERBS, the start of the verbs section");
  EXPECT_STREQ(versifax_record_fix(findings, 0), "add it on a line of its own, before the verbs.");
  versifax_free_findings(findings);
  versifax_free_findings(nullptr);
  EXPECT_EQ(versifax_record_count(nullptr), -1);
  EXPECT_EQ(versifax_findings_report(nullptr), nullptr);
}

// A noun too long for any line: a poem that draws it first has no line, and
// every way to compose says so, with the empty poem and the next seed.
TEST(LibraryApiTest, APoemOfNoLineThoughLinesWereAskedIsSaidToBeEmpty) {
  reset_test_platform();
  std::string text = poet_text(std::string(64000, 'n') + "(it)/a/\nthe queen(she)/a/\n");
  versifax_poet* poet;
  ASSERT_EQ(versifax_load_bytes(text.data(), text.size(), &poet, nullptr), VERSIFAX_OK);
  versifax_composer* composer;
  ASSERT_EQ(versifax_new_composer(poet, &composer, nullptr), VERSIFAX_OK);
  int empty = 0, written = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // Both ways start from the same seed in copies of their own, so the poem, the status and the
    // seed left behind can all be compared.
    uint32_t with = seed, alone = seed;
    const char* poem;
    size_t length;
    char* message;
    int status = versifax_compose_with(composer, &with, 6, 60, &poem, &length, &message);
    char* copy;
    char* copy_message;
    EXPECT_EQ(versifax_compose(poet, &alone, 6, 60, &copy, &copy_message), status) << seed;
    EXPECT_EQ(alone, with) << seed;
    // `copy` is read whatever the status, since an empty poem is still handed out as a text. That
    // is also why it is released on both paths.
    EXPECT_EQ(std::string(copy), std::string(poem, length)) << seed;
    if (status == VERSIFAX_EMPTY_POEM) {
      ++empty;
      EXPECT_EQ(length, 0u) << seed;
      EXPECT_NE(with, seed) << "the seed moves on";
      // The message names the size of the noun that did not fit.
      EXPECT_NE(std::string(message).find("64000 bytes"), std::string::npos);
      versifax_free_text(message);
      versifax_free_text(copy_message);
    } else {
      ++written;
      EXPECT_EQ(status, VERSIFAX_OK) << seed;
      EXPECT_GT(length, 0u) << seed;
    }
    versifax_free_text(copy);
    // No line asked is no empty poem.
    EXPECT_EQ(versifax_compose_with(composer, &with, 0, 60, &poem, &length, nullptr), VERSIFAX_OK);
  }
  // Both counts must be above zero, or the forty seeds would have tried just one of the two
  // outcomes.
  EXPECT_GT(empty, 0);
  EXPECT_GT(written, 0);
  versifax_free_composer(composer);
  versifax_free_poet(poet);
  EXPECT_EQ(heap_blocks_outstanding(), 0);
}

TEST(LibraryApiTest, AVocabularySaysWhetherItHoldsForms) {
  struct Case {
    // One case has no braces and gives 0. The others put a group in one place each: a verb's
    // words, a place for the object, a noun, and the section passed last. Any one of them is
    // enough for 1.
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
  // The macros are fixed when the host is compiled, while the function answers from the library it
  // runs with, so a header and a library that differ show up here.
  EXPECT_EQ(std::to_string(VERSIFAX_VERSION_MAJOR) + "." + std::to_string(VERSIFAX_VERSION_MINOR) + "." +
                std::to_string(VERSIFAX_VERSION_PATCH),
            versifax_version());
}

}  // namespace
