// The verb index must choose exactly the verb that walking every verb chooses.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "compose/compose.h"
#include "driver/driver.h"
#include "support/support.h"
#include "support/test_platform.h"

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

TEST(VerbIndexTest, ChoosesTheVerbTheWalkChooses) {
  std::mt19937 generator(11);
  int64_t compared = 0;
  struct Shape {
    int types, most_types, groups, most_verbs;
  };
  // Few types give large groups; many types per entry pass the lookup limit;
  // past 256 types the pairs no longer have a slot each and are hashed; the
  // last four shapes give lists of hundreds of verbs: in short runs, spread
  // one by one (where an even spread is a good guess), and in long runs
  // (where it is not).
  for (Shape shape : {Shape{3, 2, 40, 4},
                      {20, 3, 40, 4},
                      {200, 3, 40, 4},
                      {30, 12, 40, 4},
                      {300, 3, 40, 4},
                      {3, 2, 300, 20},
                      {4, 2, 200, 12},
                      {3, 2, 2000, 1},
                      {3, 2, 12, 400}}) {
    int types = shape.types;
    for (int round = 0; round < 5; ++round) {
      reset_test_platform();
      std::string text = random_vocabulary(&generator, types, shape.most_types, shape.groups, shape.most_verbs);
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
        // Every choice of a small count; about 60 of a large one, the last included.
        int32_t stride = std::max(1, count / 60);
        for (int32_t n = 1; n <= count; n = n < count && n + stride > count ? count : n + stride) {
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
