// The rhyme and syllables of texts as espeak-ng hears them, and of phonemes
// written by hand, so that the rule holds whatever a voice's dictionary says.

#include "sound/sound.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string rhyme(std::string_view phonemes) {
  Rhyme r = rhyme_of(phonemes);
  return std::string(r.text, static_cast<size_t>(r.length));
}

TEST(RhymeOfPhonemes, BeginsAtTheLastStressedVowel) {
  struct Case {
    const char* phonemes;
    const char* rhyme;
    int32_t syllables;
  } cases[] = {
      {"n|ˈaɪ|t", "aɪt", 1},
      {"ð|ə l|ˈaɪ|t", "aɪt", 2},
      {"k|ˈa|ɹ|i|d ɪ|t ˈɒ|f", "ɒf", 4},  // a particle at the end takes the stress
      {"w|ˈɒ|tʃ|t ð|ˌɛ|m", "ɛm", 2},     // a pronoun's secondary stress counts
      {"ð|ə k|ˈa|t|əl|z", "atəlz", 3},   // a syllabic consonant counts with its vowel
      {"f|ˈaɪə", "aɪə", 1},              // a triphthong is one phoneme
      {"ð|ə", "ə", 1},                   // no stress: from the last vowel
      {"ˈd|ɔː|t", "ɔːt", 1},             // a stress mark on a consonant passes on
      {"l|ə|_| tʃ|ˈa|t", "at", 2},       // a pause is no sound
      {"s|t", "", 0},                    // no vowel, no rhyme
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rhyme(c.phonemes), c.rhyme) << c.phonemes;
    EXPECT_EQ(syllables_of(c.phonemes), c.syllables) << c.phonemes;
  }
}

TEST(RhymeOfPhonemes, IsCutToItsRecord) {
  std::string phonemes = "ˈa";
  for (int k = 0; k < 40; ++k) phonemes += "|ʃ";
  Rhyme r = rhyme_of(phonemes);
  EXPECT_EQ(r.length, 47);
  Rhyme wide = rhyme_of("ˈa|" + std::string(31, 'x') + "|ʃ|ʃ|ʃ|ʃ|ʃ|ʃ|ʃ|ʃ");
  EXPECT_EQ(wide.length, 46);  // 1 + 31 + 7 two-byte characters: cut at a whole one
}

// The browser's espeak-ng writes no separators: the rhyme is the same, and
// only a nucleus the separators would split counts as one.
TEST(RhymeOfPhonemes, ReadsPhonemesWithoutSeparators) {
  EXPECT_EQ(rhyme("ðə nˈaɪt"), "aɪt");
  EXPECT_EQ(rhyme("kˈaɹid ɪt ˈɒf"), "ɒf");
  EXPECT_EQ(rhyme("ðə mˈɛɹiɡˌəʊɹˈaʊnd"), "aʊnd");
  EXPECT_EQ(rhyme("ðə mˈɛɹiɡˌəʊɹˈaʊnd"), rhyme("ð|ə m|ˈɛ|ɹ|i|ɡ|ˌəʊ|ɹ|ˈaʊ|n|d"));
  EXPECT_EQ(syllables_of("ðə mˈɛɹiɡˌəʊɹˈaʊnd"), 5);
  EXPECT_EQ(syllables_of("pˈəʊɪtɹi"), 2);  // po-e-try, heard as one nucleus "əʊɪ"
  EXPECT_EQ(syllables_of("p|ˈəʊ|ɪ|t|ɹ|i"), 3);
  EXPECT_EQ(syllables_of("bˈiːt"), 1);  // a length mark goes with its vowel
}

// The consonants before a rhyme tell a true rhyme ("leave", "sleeve") from
// a word rhyming with itself inside another ("more", "evermore").
TEST(RhymeOnset, IsTheConsonantsBeforeTheRhymeInItsWord) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"n|ˈaɪ|t", "l|ˈaɪ|t", false},
      {"m|ˈɔː", "ˌɛ|v|ə|m|ˈɔː", true},  // the vowel before ends the onset
      {"l|ˈiː|v", "s|l|ˈiː|v", false},  // a cluster is the whole onset
      {"s|l|ˈiː|p", "ɐ|s|l|ˈiː|p", true},
      {"ð|ə ˈeə", "h|ˈeə", false},  // a space ends the word: no onset
      {"ð|ə ˈeə", "ˈeə", true},
      {"ð|ə ɹ|ˈaʊ|n|d", "m|ˈɛ|ɹ|i|ɡ|ˌəʊ|ɹ|ˈaʊ|n|d", true},  // a length mark or a vowel stops it
      {"ɡ|ɹ|ˈaʊ|n|d", "m|ˈɛɹiɡˌəʊɹˈaʊnd", false},           // with or without separators
      {"mˈɔː", "m|ˈɔː", true},
  };
  for (const Case& c : cases) EXPECT_EQ(rhyme_onset(c.a) == rhyme_onset(c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(rhyme_onset("ˈeə"), 0u);
  EXPECT_EQ(rhyme_onset("s|t"), 0u);
  EXPECT_EQ(rhyme_onset(""), 0u);
}

TEST(LastWord, LeavesPunctuationOut) {
  EXPECT_EQ(last_word("they carried it off,"), "off");
  EXPECT_EQ(last_word("the cattle's"), "cattle's");
  EXPECT_EQ(last_word("  "), "");
  EXPECT_EQ(last_word("über die Brücke!"), "Brücke");
  EXPECT_TRUE(same_word("Night", "night"));
  EXPECT_FALSE(same_word("night", "light"));
}

// What espeak-ng's English voice hears; skipped in a build without it.
class Hearing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sound_available()) GTEST_SKIP() << "this build has no espeak-ng (libespeak-ng-dev)";
  }
  std::string rhyme_heard(const char* text) {
    char phonemes[512];
    EXPECT_GT(hear("en", text, phonemes, sizeof phonemes), 0) << text;
    return rhyme(phonemes);
  }
  int32_t syllables_heard(const char* text) {
    char phonemes[512];
    EXPECT_GT(hear("en", text, phonemes, sizeof phonemes), 0) << text;
    return syllables_of(phonemes);
  }
};

TEST_F(Hearing, RhymesByTheirEndingSounds) {
  EXPECT_EQ(rhyme_heard("the night"), rhyme_heard("by candle light"));
  EXPECT_EQ(rhyme_heard("across the fields"), rhyme_heard("the shields"));
  EXPECT_NE(rhyme_heard("the night"), rhyme_heard("the fields"));
  EXPECT_EQ(rhyme_heard("carried it off"), rhyme_heard("a cough"));
  EXPECT_EQ(rhyme_heard("they watched them"), rhyme_heard("the hem"));
}

TEST_F(Hearing, TellsATrueRhymeFromAWordRhymingWithItself) {
  auto onset = [](const char* text) {
    char phonemes[512];
    EXPECT_GT(hear("en", text, phonemes, sizeof phonemes), 0) << text;
    return rhyme_onset(phonemes);
  };
  EXPECT_NE(onset("begs her not to leave"), onset("up his sleeve"));
  EXPECT_EQ(onset("once more"), onset("for evermore"));
  EXPECT_EQ(onset("asleep"), onset("they sleep"));
  EXPECT_NE(onset("the hat"), onset("like that"));
}

TEST_F(Hearing, CountsSyllablesAcrossClauses) {
  EXPECT_EQ(syllables_heard("Oh, the river"), 4);
  EXPECT_EQ(syllables_heard("the beautiful"), 4);
  EXPECT_EQ(syllables_heard("night"), 1);
}

TEST_F(Hearing, RefusesWhatItCannotHold) {
  char small[4];
  EXPECT_EQ(hear("en", "a long line of words", small, sizeof small), -1);
  char phonemes[64];
  EXPECT_EQ(hear("no-such-voice", "night", phonemes, sizeof phonemes), -1);
  EXPECT_GT(hear("en", "night", phonemes, sizeof phonemes), 0);  // a bad voice leaves the next call sound
}

}  // namespace
