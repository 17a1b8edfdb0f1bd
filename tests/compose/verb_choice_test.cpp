// choose_verb must choose exactly the verb that a walk over every verb
// chooses, drawing the same new nouns while none fits; and the types of each
// role of two nouns must say what a walk says of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "compose/compose.h"
#include "poet/fitting.h"
#include "support/random.h"
#include "support/session_test.h"

namespace {

// A random vocabulary: `types` types, nouns and qualities of one to
// `most_types` types, `groups` groups of one to `most_verbs` verbs, each group
// of a random pair.
std::string random_vocabulary(std::mt19937* generator, int types, int most_types, int groups, int most_verbs) {
  auto below = [generator](int n) { return static_cast<int>((*generator)() % static_cast<unsigned>(n)); };
  auto type_list = [&] {
    std::string list = "/t" + std::to_string(below(types));
    for (int extra = below(most_types); extra > 0; --extra) list += "/t" + std::to_string(below(types));
    return list + "/";
  };
  std::string text = "&EXCLAMATIONS\noh\n&ENDEXCLAMATIONS\n&NOUNS\n";
  for (int t = 0; t < types; ++t) text += "every" + std::to_string(t) + "(it)/t" + std::to_string(t) + "/\n";
  for (int i = 0; i < 60; ++i) text += "noun" + std::to_string(i) + "(he)" + type_list() + "\n";
  text += "&ENDNOUNS\n&VERBS\n";
  for (int group = 0; group < groups; ++group) {
    text += "/t" + std::to_string(below(types)) + "/t" + std::to_string(below(types)) + "/\n";
    for (int v = below(most_verbs); v >= 0; --v) text += "*sub saw *obj " + std::to_string(group) + "\n";
  }
  text += "&ENDVERBS\n&QUALITIES\n";
  for (int t = 0; t < types; t += 2) {
    text += "/t" + std::to_string(t) + "/\n";
    for (int q = 0; q < 3; ++q) text += "quality(she)" + type_list() + "\n";
  }
  return text + "&ENDQUALITIES\n";
}

bool carries(const PhraseSlot& slot, int32_t type) {
  for (int32_t k = 0; k < slot.type_count; ++k)
    if (slot.type_indices[k] == type) return true;
  return false;
}

// The choice by the rules themselves: count the fitting verbs, draw new nouns
// while there are none, then walk to the n-th.
const VerbEntry* walked_choice(const PoetData* poet, PhraseSlot* subject, PhraseSlot* object, Random* random) {
  auto fits = [&](const VerbEntry& verb) {
    return carries(*subject, verb.subject_type) && carries(*object, verb.object_type);
  };
  for (;;) {
    int32_t count = 0;
    for (int32_t i = 0; i < poet->verb_count; ++i) count += fits(poet->verbs[i]);
    if (count > 0) {
      int32_t n = random_below(random, count) + 1;
      for (int32_t i = 0;; ++i)
        if (fits(poet->verbs[i]) && --n == 0) return &poet->verbs[i];
    }
    pick_noun(poet, subject, random);
    pick_noun(poet, object, random);
  }
}

using VerbChoiceTest = SessionTest;

TEST_F(VerbChoiceTest, ChoosesTheVerbAndTheNewNounsThatTheWalkChooses) {
  std::mt19937 generator(11);
  int64_t compared = 0, many_pairs = 0, redrawn = 0;
  struct Shape {
    int types, most_types, groups, most_verbs;
  };
  // Few types give large groups; many types per entry give phrases of many
  // pairs; many types and few groups make most pairs of nouns fit nothing;
  // the last three give lists of hundreds of verbs, in short runs, one by
  // one, and in long runs.
  for (Shape shape : {Shape{3, 2, 40, 4},
                      {20, 3, 40, 4},
                      {200, 3, 40, 4},
                      {30, 12, 40, 4},
                      {60, 30, 60, 4},
                      {300, 3, 40, 4},
                      {3, 2, 300, 20},
                      {4, 2, 200, 12},
                      {3, 2, 2000, 1},
                      {3, 2, 12, 400}}) {
    for (int round = 0; round < 5; ++round) {
      std::string text = random_vocabulary(&generator, shape.types, shape.most_types, shape.groups, shape.most_verbs);
      const PoetData* poet = load(text);
      for (uint32_t seed = 1; seed <= 300; ++seed) {
        Random random;
        random_seed(&random, seed);
        PhraseSlot subject{}, object{};
        pick_noun(poet, &subject, &random);
        pick_noun(poet, &object, &random);
        if (seed % 2 == 0) pick_quality(poet, &subject, &random);
        if (seed % 3 == 0) pick_quality(poet, &object, &random);
        PhraseSlot walked_subject = subject, walked_object = object;
        Random walked_random = random;
        Random one_draw = random;  // the state after a choice that draws no new nouns
        random_next(&one_draw);
        many_pairs += subject.type_count * object.type_count >= 100;
        const VerbEntry* chosen = choose_verb(poet, &subject, &object, &random).verb;
        const VerbEntry* walked = walked_choice(poet, &walked_subject, &walked_object, &walked_random);
        ASSERT_EQ(chosen - poet->verbs, walked - poet->verbs) << shape.types << " " << seed;
        ASSERT_EQ(random.state, walked_random.state) << shape.types << " " << seed;
        ASSERT_EQ(subject.noun_index, walked_subject.noun_index);
        ASSERT_EQ(object.noun_index, walked_object.noun_index);
        ASSERT_EQ(subject.quality, walked_subject.quality);
        ASSERT_EQ(object.quality, walked_object.quality);
        redrawn += random.state != one_draw.state;
        ++compared;
      }
      release_session(&session);
    }
  }
  EXPECT_GT(compared, 10000);
  EXPECT_GT(many_pairs, 200);
  EXPECT_GT(redrawn, 1000);
}

// Whether some verb takes a type of `subject` as its subject and one of
// `object` as its object, by a walk over every verb.
bool fit_by_walk(const PoetData* poet, const PhraseEntry& subject, const PhraseEntry& object) {
  auto carries = [](const PhraseEntry& entry, int32_t type) {
    return std::find(entry.type_indices, entry.type_indices + entry.type_count, type) !=
           entry.type_indices + entry.type_count;
  };
  for (int32_t i = 0; i < poet->verb_count; ++i)
    if (carries(subject, poet->verbs[i].subject_type) && carries(object, poet->verbs[i].object_type)) return true;
  return false;
}

TEST_F(VerbChoiceTest, NounsFitAsTheWalkSays) {
  std::mt19937 generator(5);
  int64_t fitting = 0, many_types = 0, fitting_without_bits = 0, compared = 0;
  // One, two and many types a noun; types of subjects only, of objects only
  // and of neither; and more types than the pair bits cover, where the keys
  // of a noun that can stand in a role send it to its records.
  for (int types : {3, 40, 300, 5000})
    for (int most_types : {1, 2, 12}) {
      std::string text = random_vocabulary(&generator, types, most_types, types > 1000 ? 3000 : 30, 2);
      const PoetData* poet = load(text);
      ASSERT_EQ(poet->verb_index.pair_bits == nullptr, types > most_pair_bits_types);
      for (int k = 0; k < 20000; ++k) {
        int32_t s = static_cast<int32_t>(generator() % static_cast<uint32_t>(poet->noun_count));
        int32_t o = static_cast<int32_t>(generator() % static_cast<uint32_t>(poet->noun_count));
        bool walked = fit_by_walk(poet, poet->nouns[s], poet->nouns[o]);
        ASSERT_EQ(nouns_fit(*poet, s, o), walked) << types << " " << most_types << " " << s << " " << o;
        fitting += walked;
        fitting_without_bits += walked && poet->verb_index.pair_bits == nullptr;
        many_types += poet->nouns[s].type_count > 2;
        ++compared;
      }
      release_session(&session);
    }
  EXPECT_GT(fitting, 2000);
  EXPECT_GT(many_types, 20000);
  EXPECT_GT(fitting_without_bits, 5);
  EXPECT_EQ(compared, 240000);
}

}  // namespace
