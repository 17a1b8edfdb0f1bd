// A fixture for tests of the library's inside: a session of its own, begun
// with a pool before each test and given back, with every block in it, after;
// then no block of the heap may be left.
#pragma once

#include <gtest/gtest.h>

#include "support/test_platform.h"
#include "support/tracked.h"

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_test_platform();
    ASSERT_TRUE(begin_session(&session, true));
  }
  void TearDown() override {
    release_session(&session);
    release_text(&session);
    EXPECT_EQ(heap_blocks_outstanding(), 0);
    EXPECT_EQ(heap_misuse_count(), 0);
  }

  Session session;
};
