// The sound of a vocabulary: which text each entry ends in, and that both
// steps (the texts to hear, then their phonemes) give every slot its own.

#include "sound/poet_sound.h"

#include <gtest/gtest.h>

#include <string>

#include "compose/compose.h"
#include "support/random.h"
#include "support/session_test.h"

namespace {

constexpr const char* rhyming_poet = R"(&EXCLAMATIONS
oh, the river
&ENDEXCLAMATIONS
&NOUNS
the king(he)/person/
the shields(they)/thing/
{we|us}(we)/person/
&ENDNOUNS
&VERBS
/person/thing/
*sub {carries|carry} *obj across the fields
*sub {balances|balance} *obj on {*psub nose|*psub noses}
*sub {watches|watch} *obj
*sub {puts|put} {*obj} away *obj
&ENDVERBS
&QUALITIES
/person/
crown(it)/thing/
&ENDQUALITIES
)";

class PoetSoundTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (!sound_available()) GTEST_SKIP() << "this build has no espeak-ng (libespeak-ng-dev)";
  }
  std::string rhyme(const PoetSound& sound, int32_t index) {
    if (index < 0) return "";
    return std::string(sound.rhymes[index].text, static_cast<size_t>(sound.rhymes[index].length));
  }
};

TEST_F(PoetSoundTest, EachTemplateEndsInItsWordsOrItsLastPlaceholder) {
  const PoetData* poet = load(rhyming_poet);
  PoetSound* sound = hear_vocabulary(&session, *poet, "en", nullptr);
  ASSERT_NE(sound, nullptr);
  const VerbSound& across = verb_sound(*sound, 0, false, person_third_singular);
  EXPECT_EQ(across.ends_in, -1);
  EXPECT_EQ(rhyme(*sound, across.tail.rhyme), "iːldz");
  EXPECT_EQ(std::string(across.tail.last_word, static_cast<size_t>(across.tail.last_word_length)), "fields");
  EXPECT_EQ(across.tail.rhyme, sound->nouns[1].roles[role_object].rhyme);  // "the shields"
  EXPECT_EQ(across.syllables, 6);                                          // car-ries a-cross the fields

  // A form group at the end gives each person its own ending.
  EXPECT_EQ(rhyme(*sound, verb_sound(*sound, 1, false, person_third_singular).tail.rhyme), "əʊz");
  EXPECT_EQ(rhyme(*sound, verb_sound(*sound, 1, false, person_plural).tail.rhyme), "əʊzɪz");

  // A template that ends in *obj rhymes by its object.
  const VerbSound& watches = verb_sound(*sound, 2, false, person_plural);
  EXPECT_EQ(watches.ends_in, placeholder_obj);
  EXPECT_EQ(watches.tail.rhyme, -1);

  // "{*obj}": a pronoun object ends the line in the particle, a phrase in itself.
  EXPECT_EQ(rhyme(*sound, verb_sound(*sound, 3, true, person_plural).tail.rhyme), "eɪ");
  EXPECT_EQ(verb_sound(*sound, 3, false, person_plural).ends_in, placeholder_obj);

  EXPECT_EQ(rhyme(*sound, sound->pronouns[pronoun_object][gender_they].rhyme), "ɛm");
  EXPECT_EQ(rhyme(*sound, sound->nouns[2].roles[role_object].rhyme), "ʌs");  // the object form of {we|us}
  EXPECT_EQ(sound->exclamations[0], 4);
  for (int32_t type = 0; type < poet->type_count; ++type)
    if (poet->types[type].quality_count > 0) {
      EXPECT_EQ(rhyme(*sound, sound->qualities[type][0].roles[role_object].rhyme), "aʊn");  // "crown"
    }
}

// A host that hears the texts itself gives each its phonemes; a text heard
// once serves every slot that holds it.
TEST_F(PoetSoundTest, TakesEachTextsPhonemesFromTheHost) {
  const PoetData* poet = load(rhyming_poet);
  SoundTexts texts = sound_texts(&session, *poet);
  EXPECT_LT(texts.count, texts.slot_count);
  std::vector<std::string> heard(static_cast<size_t>(texts.count));
  std::vector<const char*> phonemes;
  for (int32_t k = 0; k < texts.count; ++k) {
    // Every text heard as one stressed vowel and its own length in "t"s.
    heard[k] = "ˈa" + std::string(std::strlen(texts.texts[k]) % 7, 't');
    phonemes.push_back(heard[k].c_str());
  }
  PoetSound* sound = hear_poet(&session, *poet, texts, phonemes.data());
  const TextSound& king = sound->nouns[0].roles[role_subject];
  EXPECT_EQ(rhyme(*sound, king.rhyme), "a" + std::string(std::strlen("the king") % 7, 't'));
  EXPECT_EQ(king.syllables, 1);
  for (int32_t k = 0; k < sound->rhyme_count; ++k)
    for (int32_t j = 0; j < k; ++j) EXPECT_NE(rhyme(*sound, k), rhyme(*sound, j));
}

}  // namespace

namespace {

TEST_F(PoetSoundTest, TheCensusNamesEndingsThatRhymeWithNothingElse) {
  const PoetData* poet = load(rhyming_poet);
  PoetSound* sound = hear_vocabulary(&session, *poet, "en", nullptr);
  ASSERT_NE(sound, nullptr);
  RhymeCensus census = take_rhyme_census(&session, *poet, *sound);
  // fields/shields rhyme; nose, noses, away and crown do not; the king and
  // us are never objects (no verb takes /person/ as one), so end no line.
  EXPECT_EQ(census.shared, 1);
  EXPECT_EQ(census.endings, 5);
  std::vector<std::string> lone;
  for (int32_t k = 0; k < census.lone_count; ++k)
    lone.push_back(
        std::string(census.lone[k].sound.last_word, static_cast<size_t>(census.lone[k].sound.last_word_length)));
  EXPECT_EQ(lone, (std::vector<std::string>{"nose", "away", "crown"}));
}

}  // namespace

namespace {

// A quality chosen for how it ends is written with its owner's possessive
// ("its crew"), so its owner must be a phrase the line before named: else
// the possessive owns nothing a reader knows.
TEST_F(PoetSoundTest, AQualityChosenForItsRhymeBelongsToAPhraseOfTheLineBefore) {
  for (const char* name : {"poet.txt", "mountain-winter.txt"}) {
    const PoetData* poet = load_file(std::string(VERSIFAX_EXAMPLES "/") + name);
    PoetSound* sound = hear_vocabulary(&session, *poet, "en", nullptr);
    ASSERT_NE(sound, nullptr);
    PhraseBuffers phrases = new_phrase_buffers(&session, poet);
    LineSaid* said = new_lines_said(&session);
    Metre metre{sound, "aabb", 4, 0, 0};
    std::string poem(poem_buffer_size, '\0');
    int qualities = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
      Random random;
      random_seed(&random, seed);
      compose_poem(poem.data(), poet, phrases, &random, 6, 0, true, said, &metre);
      for (int32_t line = 1; line < 6; ++line) {
        const RoleSaid& object = said[line].object;
        bool is_noun = object.entry >= poet->nouns && object.entry < poet->nouns + poet->noun_count;
        if (is_noun || object.pronoun) continue;
        ++qualities;
        EXPECT_TRUE(object.owner == said[line - 1].subject.owner || object.owner == said[line - 1].object.owner)
            << name << " seed " << seed << " line " << line + 1 << "\n"
            << poem.c_str();
      }
    }
    EXPECT_GT(qualities, 10) << name;
  }
}

}  // namespace
