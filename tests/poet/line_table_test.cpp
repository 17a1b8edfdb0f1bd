// The line table numbers each line it keeps by its line in the file as
// written, however many line feeds come before it and wherever they stand.

#include "poet/line_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session_test.h"

namespace {

class LineTableTest : public SessionTest {
 protected:
  // The lines kept from `text` and their numbers in the file.
  std::vector<std::pair<std::string, int32_t>> Read(std::string text) {
    LineTable table = read_line_table(&session, text.data());
    std::vector<std::pair<std::string, int32_t>> lines;
    for (int32_t i = 0; i < table.line_count; ++i) lines.emplace_back(table.lines[i], table.line_numbers[i]);
    return lines;
  }
};

TEST_F(LineTableTest, LinesAfterLongRunsOfBlankLinesKeepTheirNumbers) {
  for (int blank : {0, 1, 254, 255, 256, 257, 511, 512, 513, 4096})
    for (size_t before : {size_t{0}, size_t{1}, size_t{254}, size_t{255}, size_t{256}}) {
      std::string first(before, 'a');
      auto lines = Read(first + "\n" + std::string(blank, '\n') + "last\n");
      std::vector<std::pair<std::string, int32_t>> expected;
      if (before > 0) expected.emplace_back(first, 1);
      expected.emplace_back("last", blank + 2);
      expected.emplace_back("", blank + 3);  // after the last line feed
      EXPECT_EQ(lines, expected) << blank << " blank lines after " << before << " bytes";
    }
}

TEST_F(LineTableTest, AFileOfLineFeedsAloneIsOneEmptyLineAfterThem) {
  for (int feeds : {0, 1, 255, 256, 257, 1000})
    EXPECT_EQ(Read(std::string(feeds, '\n')), (std::vector<std::pair<std::string, int32_t>>{{"", feeds + 1}})) << feeds;
}

}  // namespace
