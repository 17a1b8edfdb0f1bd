// The verb index must choose exactly the verb that walking every verb chooses.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "compose/compose.h"
#include "driver/driver.h"
#include "support/support.h"
#include "support/test_platform.h"

namespace {

// A random vocabulary: `types` types, nouns and qualities of one to
// `most_types` types, verbs in groups of random pairs.
std::string random_vocabulary(std::mt19937* generator, int types, int most_types) {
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
  for (int group = 0; group < 40; ++group) {
    text += "/t" + std::to_string(below(types)) + "/t" + std::to_string(below(types)) + "/\n";
    for (int v = below(4); v >= 0; --v) text += "*sub saw *obj " + std::to_string(group) + "\n";
  }
  text += "&ENDVERBS\n&QUALITIES\n";
  for (int t = 0; t < types; t += 2) {
    text += "/t" + std::to_string(t) + "/\n";
    for (int q = 0; q < 3; ++q) text += "quality(she)" + type_list() + "\n";
  }
  return text + "&ENDQUALITIES\n";
}

TEST(VerbIndexTest, ChoosesTheVerbTheWalkChooses) {
  std::mt19937 generator(11);
  int64_t compared = 0;
  // Few types give large groups; many types per entry pass the lookup limit;
  // past 256 types the pairs no longer have a slot each and are hashed.
  for (auto [types, most_types] : {std::pair{3, 2}, {20, 3}, {200, 3}, {30, 12}, {300, 3}}) {
    for (int round = 0; round < 5; ++round) {
      reset_test_platform();
      std::string text = random_vocabulary(&generator, types, most_types);
      const PoetData* poet = load_poet_bytes(text.data(), static_cast<int64_t>(text.size()));
      EXPECT_EQ(poet->verb_index.direct, types < 256) << types;
      for (uint32_t seed = 1; seed <= 300; ++seed) {
        random_seed(seed);
        PhraseSlot subject{}, object{};
        pick_noun(poet, &subject);
        pick_noun(poet, &object);
        if (seed % 2 == 0) pick_quality(poet, &subject);
        if (seed % 3 == 0) pick_quality(poet, &object);
        int32_t count = count_fitting_verbs(poet, subject, object);
        ASSERT_EQ(count, count_fitting_verbs_by_walk(poet, subject, object)) << types << " " << seed;
        for (int32_t n = 1; n <= count; ++n) {
          ASSERT_EQ(nth_fitting_verb(poet, subject, object, n), nth_fitting_verb_by_walk(poet, subject, object, n))
              << types << " " << seed << " " << n;
          ++compared;
        }
      }
      output_of_end([] { quit_program(nullptr); });
    }
  }
  EXPECT_GT(compared, 10000);
}

}  // namespace
