// Rhyme and metre through the library: a run without them never hears a
// text; a host's phonemes hear as the library's own; vocabularies heard
// and composed from on several threads give the poems they give alone; and
// phonemes kept in a cache file give the poems of phonemes heard afresh.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sound/sound.h"
#include "support/scratch_folder.h"
#include "versifax.h"

namespace {

// The caller owns the poet and gives it back with versifax_free_poet. A failed load is recorded as
// a test failure but does not stop the test that called.
versifax_poet* load(const char* name) {
  versifax_poet* poet = nullptr;
  std::string path = VERSIFAX_EXAMPLES "/" + std::string(name);
  EXPECT_EQ(versifax_load_file(path.c_str(), &poet, nullptr), VERSIFAX_OK) << name;
  return poet;
}

// `count` poems from `seed`, one after another, with a scheme and a count
// of syllables where given.
std::string poems(const versifax_poet* poet, uint32_t seed, int count, bool fluent, const char* scheme = "",
                  int32_t least = 0, int32_t most = 0) {
  versifax_options* options;
  versifax_composer* composer;
  std::string out;
  EXPECT_EQ(versifax_new_options(&options, nullptr), VERSIFAX_OK);
  versifax_options_set_fluent(options, fluent);
  EXPECT_EQ(versifax_options_set_scheme(options, scheme), VERSIFAX_OK);
  EXPECT_EQ(versifax_options_set_syllables(options, least, most), VERSIFAX_OK);
  EXPECT_EQ(versifax_new_composer(poet, &composer, nullptr), VERSIFAX_OK);
  // Each call gets the address of the local seed, so whatever the library stores there carries on
  // to the next poem, while the caller's own seed stays as it was. The same arguments can
  // therefore be used again to compare two runs.
  for (int i = 0; i < count; ++i) {
    const char* poem;
    size_t length;
    EXPECT_EQ(versifax_compose_with_options(composer, &seed, options, &poem, &length, nullptr), VERSIFAX_OK);
    // Copied at once by its length, before the next compose call and before the composer is freed,
    // so the result does not depend on how long the library keeps the poem.
    out.append(poem, length);
  }
  versifax_free_composer(composer);
  versifax_free_options(options);
  return out;
}

// Skipping in SetUp keeps the test body from running at all. Tests that need espeak-ng use this
// fixture; the RhymeWithout test is a plain TEST, so it also runs in a build without it.
class RhymeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sound_available()) GTEST_SKIP() << "this build has no espeak-ng (libespeak-ng-dev)";
  }
};

}  // namespace

TEST(RhymeWithout, ARunWithoutASchemeOrACountHearsNothing) {
  // Earlier tests in the same process may have heard texts, so the count is compared with its
  // value here and not with zero.
  int64_t before = texts_heard();
  for (const char* name : {"circus.txt", "poet.txt", "sea.txt"}) {
    versifax_poet* poet = load(name);
    poems(poet, 3, 300, false);
    poems(poet, 3, 300, true);
    versifax_free_poet(poet);
  }
  EXPECT_EQ(texts_heard(), before);
}

TEST_F(RhymeTest, TheHostsPhonemesHearAsTheLibrarysOwn) {
  versifax_poet* own = load("circus.txt");
  versifax_poet* host = load("circus.txt");
  ASSERT_EQ(versifax_hear(own, nullptr), VERSIFAX_OK);
  int32_t count = versifax_sound_text_count(host, nullptr);
  ASSERT_GT(count, 0);
  // Without the separators espeak-ng may write between phonemes, as another
  // build of it writes them.
  std::vector<std::string> heard;
  // The phonemes are gathered in the order of the text indices, because versifax_hear_phonemes
  // gets a bare array in which position k stands for text k.
  for (int32_t k = 0; k < count; ++k) {
    char out[4096];
    ASSERT_GE(hear("en", versifax_sound_text(host, k), out, sizeof out), 0) << versifax_sound_text(host, k);
    std::string phonemes;
    for (const char* c = out; *c != '\0'; ++c)
      if (*c != '|') phonemes += *c;
    heard.push_back(phonemes);
  }
  // The pointers are taken only once heard is complete: a push_back that makes the vector grow
  // moves its strings and can leave earlier c_str pointers dangling.
  std::vector<const char*> texts;
  for (const std::string& phonemes : heard) texts.push_back(phonemes.c_str());
  ASSERT_EQ(versifax_hear_phonemes(host, texts.data(), nullptr), VERSIFAX_OK);
  EXPECT_EQ(poems(host, 11, 500, false, "abab"), poems(own, 11, 500, false, "abab"));
  versifax_free_poet(own);
  versifax_free_poet(host);
}

// The poems made one vocabulary at a time are the yardstick. First each thread hears and composes
// from a poet of its own, then four threads share the first poet, already heard, while each call
// to poems makes its own composer and options.
TEST_F(RhymeTest, VocabulariesHeardAndComposedOnThreadsGiveThePoemsTheyGiveAlone) {
  const char* names[2] = {"circus.txt", "poet.txt"};
  std::string alone[2];
  for (int k = 0; k < 2; ++k) {
    versifax_poet* poet = load(names[k]);
    EXPECT_EQ(versifax_hear(poet, nullptr), VERSIFAX_OK);
    alone[k] = poems(poet, 21, 100, false, "aabb", 6, 14);
    versifax_free_poet(poet);
  }
  // Two vocabularies heard at once, on two threads.
  std::string together[2];
  versifax_poet* poets[2] = {load(names[0]), load(names[1])};
  {
    std::vector<std::thread> threads;
    // Each thread takes k by value, since the loop goes on changing it, and writes only its own
    // element of together, so no lock is needed. The results are read after both joins.
    for (int k = 0; k < 2; ++k)
      threads.emplace_back([&, k] {
        EXPECT_EQ(versifax_hear(poets[k], nullptr), VERSIFAX_OK);
        together[k] = poems(poets[k], 21, 100, false, "aabb", 6, 14);
      });
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(together[0], alone[0]);
  EXPECT_EQ(together[1], alone[1]);
  // Many composers on one heard vocabulary.
  std::string many[4];
  {
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
      threads.emplace_back([&, k] { many[k] = poems(poets[0], 21, 100, false, "aabb", 6, 14); });
    for (std::thread& thread : threads) thread.join();
  }
  for (const std::string& poem : many) EXPECT_EQ(poem, alone[0]);
  versifax_free_poet(poets[0]);
  versifax_free_poet(poets[1]);
}

namespace {

// The lines of a batch of poems, each wrapped line joined again.
std::vector<std::string> lines_of(const std::string& poems_text) {
  // A line that starts with four blanks continues the one before: "a b" followed by "    c" gives
  // "a b c". Empty lines between poems are left out, so the result can be counted and paired by
  // position.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < poems_text.size()) {
    size_t end = poems_text.find('\n', at);
    // Text without a final line feed still gives its last line; at then passes the size and the
    // loop ends.
    if (end == std::string::npos) end = poems_text.size();
    std::string line = poems_text.substr(at, end - at);
    if (line.rfind("    ", 0) == 0 && !lines.empty())
      lines.back() += " " + line.substr(4);
    else if (!line.empty())
      lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::string heard(const std::string& text) {
  char out[4096];
  EXPECT_GE(hear("en", text.c_str(), out, sizeof out), 0) << text;
  return out;
}

}  // namespace

TEST_F(RhymeTest, TheLinesOfALetterRhymeAndACountIsKeptOnTheRhymingVocabulary) {
  versifax_poet* poet = load("circus.txt");
  ASSERT_EQ(versifax_hear(poet, nullptr), VERSIFAX_OK);
  // Each poem of six lines in aabb: lines 1-2, 3-4, 5-6 pair up.
  std::vector<std::string> lines = lines_of(poems(poet, 5, 300, false, "aabb"));
  // 300 poems of six lines make 1800. The pairing below goes by position alone, so one line too
  // many or too few would shift every later pair.
  ASSERT_EQ(lines.size(), 1800u);
  int pairs = 0, rhymed = 0;
  for (size_t k = 0; k + 1 < lines.size(); k += 2) {
    std::string_view a = last_word(lines[k]), b = last_word(lines[k + 1]);
    Rhyme ra = rhyme_of(heard(std::string(a))), rb = rhyme_of(heard(std::string(b)));
    ++pairs;
    // A pair counts only if the words differ, their onsets differ and the rhymes are equal and not
    // empty. A word set against itself, or two words without a rhyme, earns nothing.
    rhymed += !same_word(a, b) && rhyme_onset(heard(std::string(a))) != rhyme_onset(heard(std::string(b))) &&
              ra.length > 0 && std::string_view(ra.text, ra.length) == std::string_view(rb.text, rb.length);
  }
  // Multiplying both sides keeps the 95 in 100 limit in whole numbers: of 900 pairs at least 855
  // must rhyme.
  EXPECT_GE(rhymed * 100, pairs * 95) << rhymed << " of " << pairs;
  // Eight to ten syllables, the exclamation counted.
  lines = lines_of(poems(poet, 5, 300, false, "", 8, 10));
  int within = 0;
  for (const std::string& line : lines) {
    int32_t syllables = syllables_of(heard(line));
    within += syllables >= 8 && syllables <= 10;
  }
  EXPECT_GE(within * 100, static_cast<int>(lines.size()) * 95) << within << " of " << lines.size();
  versifax_free_poet(poet);
}

namespace {

// A file that cannot be opened gives an empty string. Binary mode and the stream buffer iterator
// keep NULs and white space as they stand.
std::string bytes_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Hears `name` through the cache file `cache` and composes from it; `heard`
// takes how many texts espeak-ng heard for it.
std::string poems_through(const char* name, const std::string& cache, int64_t* heard) {
  versifax_poet* poet = load(name);
  int64_t before = texts_heard();
  // Success is expected even where the tests pass a damaged cache or a path that cannot be
  // written: the cache may save work but must not make hearing fail.
  EXPECT_EQ(versifax_hear_cached(poet, cache.c_str(), nullptr), VERSIFAX_OK);
  *heard = texts_heard() - before;
  std::string out = poems(poet, 5, 200, true, "abab", 6, 12);
  versifax_free_poet(poet);
  return out;
}

// Seed, count, scheme and syllables must stay the same as in poems_through, or the comparisons
// between the two would fail for no fault of the cache.
std::string poems_heard_afresh(const char* name) {
  versifax_poet* poet = load(name);
  EXPECT_EQ(versifax_hear(poet, nullptr), VERSIFAX_OK);
  std::string out = poems(poet, 5, 200, true, "abab", 6, 12);
  versifax_free_poet(poet);
  return out;
}

}  // namespace

// The order of the runs matters: the first fills the cache, the second must hear nothing, and
// after sea.txt is added both vocabularies must still come wholly from the file.
TEST_F(RhymeTest, AVocabularyHeardOnceIsHeardFromTheCacheAfterWithTheSamePoems) {
  ScratchFolder folder;
  std::string cache = folder.path + "/phonemes";
  std::string circus = poems_heard_afresh("circus.txt"), sea = poems_heard_afresh("sea.txt");
  int64_t heard;
  EXPECT_EQ(poems_through("circus.txt", cache, &heard), circus);
  EXPECT_GT(heard, 0);
  EXPECT_EQ(poems_through("circus.txt", cache, &heard), circus);
  EXPECT_EQ(heard, 0);
  // The file keeps the phonemes of every vocabulary heard through it.
  EXPECT_EQ(poems_through("sea.txt", cache, &heard), sea);
  EXPECT_GT(heard, 0);
  EXPECT_EQ(poems_through("circus.txt", cache, &heard), circus);
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(poems_through("sea.txt", cache, &heard), sea);
  EXPECT_EQ(heard, 0);
}

TEST_F(RhymeTest, ACacheFileCutShortDamagedOrOfAnotherEspeakIsHeardPastAndWrittenWhole) {
  ScratchFolder folder;
  std::string cache = folder.path + "/phonemes";
  std::string circus = poems_heard_afresh("circus.txt");
  // How many texts a full hearing takes. A damaged file must lead to exactly this number again,
  // which shows that no part of it was used.
  int64_t all;
  poems_through("circus.txt", cache, &all);
  const std::string whole = bytes_of(cache);
  const size_t stamp = whole.find(';');  // inside the stamp, after the library's version
  ASSERT_NE(stamp, std::string::npos);
  // A copy of the file with the byte at `at` changed.
  auto changed = [&](size_t at) {
    // A '1' becomes '2' and any other byte becomes '1', so the copy is sure to differ from the
    // original.
    std::string bytes = whole;
    bytes[at] = bytes[at] == '1' ? '2' : '1';
    return bytes;
  };
  // The length 4 is given because the pattern holds NULs. "xx" is as long as "en", so the file
  // keeps its size, and the search goes on from at + 1 so that the closing NUL of one match can
  // open the next.
  std::string other_voice = whole;
  for (size_t at = whole.find(std::string("\0en\0", 4)); at != std::string::npos;
       at = other_voice.find(std::string("\0en\0", 4), at + 1))
    other_voice.replace(at + 1, 2, "xx");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"only the format", std::string("versifax phonemes 2\0", 20)},
      {"cut inside a record", whole.substr(0, whole.size() / 2)},
      {"cut inside the stamp", whole.substr(0, stamp)},
      {"without its last NUL", whole.substr(0, whole.size() - 1)},
      {"of another format", changed(std::strlen("versifax phonemes "))},
      {"of another espeak-ng", changed(stamp - 1)},
      {"with a byte of its phonemes changed", changed(whole.size() - 3)},
      {"of another voice", other_voice},
      {"of bytes that are none of this", std::string(5000, '\xff')},
  };
  for (const auto& c : cases) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the cache is read.
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << c.bytes;
    int64_t heard;
    EXPECT_EQ(poems_through("circus.txt", cache, &heard), circus) << c.what;
    EXPECT_EQ(heard, all) << c.what;
    EXPECT_EQ(poems_through("circus.txt", cache, &heard), circus) << c.what;
    EXPECT_EQ(heard, 0) << c.what << ": the file is whole again";
  }
}

TEST_F(RhymeTest, ACacheThatCannotBeWrittenHearsAsWithout) {
  ScratchFolder folder;
  std::string cache = folder.path + "/missing/phonemes";
  int64_t heard;
  // The two arguments may be evaluated in either order. That does no harm, as poems_through takes
  // its count as a difference around its own hearing.
  EXPECT_EQ(poems_through("circus.txt", cache, &heard), poems_heard_afresh("circus.txt"));
  EXPECT_GT(heard, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.path + "/missing"));
  // A folder in place of the file.
  std::filesystem::create_directory(folder.path + "/phonemes");
  EXPECT_EQ(poems_through("circus.txt", folder.path + "/phonemes", &heard), poems_heard_afresh("circus.txt"));
  EXPECT_GT(heard, 0);
  // The one entry is the folder named phonemes. This check has to come before mkfifo, which adds
  // another entry.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1) << "no file left beside it";
  // A FIFO, which no one writes, in place of the file: not waited on.
  ASSERT_EQ(mkfifo((folder.path + "/fifo").c_str(), 0600), 0);
  EXPECT_EQ(poems_through("circus.txt", folder.path + "/fifo", &heard), poems_heard_afresh("circus.txt"));
  EXPECT_GT(heard, 0);
}

TEST_F(RhymeTest, VocabulariesHeardAtOnceThroughOneCacheFileGiveThePoemsTheyGiveAlone) {
  ScratchFolder folder;
  std::string cache = folder.path + "/phonemes";
  const char* names[2] = {"circus.txt", "poet.txt"};
  std::string alone[2] = {poems_heard_afresh(names[0]), poems_heard_afresh(names[1])};
  // The first round starts without a cache file and the second with what the first left behind.
  // Only the poems are compared; the number of texts heard is left unchecked.
  for (int round = 0; round < 2; ++round) {
    std::string together[2];
    std::vector<std::thread> threads;
    for (int k = 0; k < 2; ++k)
      threads.emplace_back([&, k] {
        int64_t heard;
        together[k] = poems_through(names[k], cache, &heard);
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(together[0], alone[0]) << "round " << round;
    EXPECT_EQ(together[1], alone[1]) << "round " << round;
  }
}
