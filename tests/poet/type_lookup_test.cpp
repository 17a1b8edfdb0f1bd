#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "poet/types.h"
#include "support/session_test.h"
#include "support/test_platform.h"

namespace {

// Names of every length from 1 to 24 bytes, each with neighbours that differ
// in a single byte at its start, middle or end, so that a key which drops any
// byte of a short name confuses two of them.
std::vector<std::string> similar_names() {
  std::vector<std::string> names;
  for (size_t length = 1; length <= 24; ++length) {
    std::string base(length, 'a');
    for (size_t i = 0; i < length; ++i) base[i] = static_cast<char>('a' + i % 26);
    names.push_back(base);
    for (size_t at : {size_t{0}, length / 2, length - 1}) {
      std::string other = base;
      other[at] = '#';
      names.push_back(other);
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The lookup's table is in the session's scratch, given back after each test.
using TypeLookupTest = SessionTest;

TEST_F(TypeLookupTest, EveryNameFindsItsOwnIndexAndOnlyThat) {
  std::vector<std::string> names = similar_names();
  TypeLookup lookup;
  for (size_t i = 0; i < names.size(); ++i) {
    auto [index, is_new] = add_type_name(&session, &lookup, names[i], static_cast<int32_t>(i));
    EXPECT_TRUE(is_new) << names[i];
    EXPECT_EQ(*index, static_cast<int32_t>(i));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(find_type(lookup, names[i]), static_cast<int32_t>(i)) << names[i];
    auto [index, is_new] = add_type_name(&session, &lookup, names[i], -5);
    EXPECT_FALSE(is_new) << names[i];
    EXPECT_EQ(*index, static_cast<int32_t>(i));
  }
  for (const char* absent :
       {"", "b", "$", "abd", "a$c", "abcdefgh$", "abcdefghijklmnopqrstuvw$", "abcdefghijklmnopqrstuvwxy"})
    EXPECT_EQ(find_type(lookup, absent), -1) << absent;
}

TEST_F(TypeLookupTest, GrowsPastManyNames) {
  std::vector<std::string> names;
  for (int i = 0; i < 100000; ++i) names.push_back("/t" + std::to_string(i) + "/");
  TypeLookup lookup;
  EXPECT_EQ(find_type(lookup, "/t0/"), -1);
  for (size_t i = 0; i < names.size(); ++i) add_type_name(&session, &lookup, names[i], static_cast<int32_t>(i));
  EXPECT_EQ(lookup.count, names.size());
  for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(find_type(lookup, names[i]), static_cast<int32_t>(i));
  EXPECT_EQ(find_type(lookup, "/t100000/"), -1);
}

}  // namespace
