// The generator against known answers: the sequence the C++ standard fixes
// for std::minstd_rand, which is the same generator, and the edge seeds.

#include "support/random.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomTest, TheTenThousandthDrawFromSeedOneIsTheStandardOne) {
  Random random;
  random_seed(&random, 1);
  EXPECT_EQ(random_next(&random), 48271);
  EXPECT_EQ(random_next(&random), 182605794);
  for (int i = 3; i < 10000; ++i) random_next(&random);
  EXPECT_EQ(random_next(&random), 399268537);
}

TEST(RandomTest, EdgeSeedsDrawWhatTheModulusGives) {
  struct Case {
    uint32_t seed;
    int32_t draws[3];
  } cases[] = {
      {0, {48271, 182605794, 1291394886}},            // a zero state is taken as 1
      {0x80000001u, {48271, 182605794, 1291394886}},  // bit 31 is no part of the state
      {2147483646, {2147435376, 1964877853, 856088761}},
      {2147483647, {0, 48271, 182605794}},  // the modulus itself gives 0, then goes on from 1
      {0xFFFFFFFFu, {0, 48271, 182605794}},
  };
  for (const Case& c : cases) {
    Random random;
    random_seed(&random, c.seed);
    for (int32_t expected : c.draws) EXPECT_EQ(random_next(&random), expected) << c.seed;
  }
}

TEST(RandomTest, DrawBelowIsTheDrawModuloN) {
  Random a, b;
  random_seed(&a, 99);
  random_seed(&b, 99);
  for (int32_t n : {1, 2, 7, 100, 2147483647}) EXPECT_EQ(random_below(&a, n), random_next(&b) % n) << n;
}

TEST(RandomTest, TwoDrawsAtOnceAreTheNextTwo) {
  for (uint32_t seed : {0u, 1u, 99u, 2147483646u, 2147483647u, 0x80000000u, 0xFFFFFFFFu}) {
    Random pairs, singles;
    random_seed(&pairs, seed);
    random_seed(&singles, seed);
    for (int i = 0; i < 1000; ++i) {
      int32_t first, second;
      random_next_two(&pairs, &first, &second);
      ASSERT_EQ(first, random_next(&singles)) << seed << " " << i;
      ASSERT_EQ(second, random_next(&singles)) << seed << " " << i;
      ASSERT_EQ(pairs.state, singles.state);
    }
  }
}

}  // namespace
