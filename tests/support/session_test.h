// A fixture for tests of the library's inside: a session of its own, given
// back with all its memory after each test, when no block of the heap may be
// left; and the loader, for tests that need a vocabulary.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "poet/loader.h"
#include "poet/poet.h"
#include "support/session.h"
#include "support/test_platform.h"

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_test_platform(); }
  void TearDown() override {
    release_session(&session);
    release_text(&session);
    EXPECT_EQ(heap_blocks_outstanding(), 0);
    EXPECT_EQ(heap_misuse_count(), 0);
  }

  // The vocabulary of `text`, which must load, in the session's arena.
  const PoetData* load(const std::string& text) {
    Load load = load_poet_bytes(&session, text.data(), static_cast<int64_t>(text.size()));
    EXPECT_EQ(load.faults.count, 0) << "the text does not load";
    return load.poet;
  }

  // The vocabulary of the poet file at `path`, which must load.
  const PoetData* load_file(const std::string& path) {
    Load load = load_poet_file(&session, path.c_str());
    EXPECT_EQ(load.faults.count, 0) << path << " does not load";
    return load.poet;
  }

  // The messages a run of the program prints for `text`, which must not load:
  // those of its first fault.
  std::string failure(const std::string& text) {
    Load load = load_poet_bytes(&session, text.data(), static_cast<int64_t>(text.size()));
    if (load.faults.count == 0) return "[loaded]";
    write_fault_messages(&session, load.faults.items[0], load.lines, *load.poet);
    std::string messages(session.text, static_cast<size_t>(session.text_length));
    release_text(&session);
    return messages;
  }

  Session session;
};
