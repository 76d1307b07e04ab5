/*
 * Checks how the statistics block sorts files into four counters and reports them. doEvent12
 * counts one path, doEvent11 sends the report line by line through onEvent1, and doEvent1 resets
 * the counters. The fixture collects the lines, and expected builds the four to compare with.
 */
#include "analysis/statistics_block.h"

#include <gtest/gtest.h>

#include "tests/support/memory_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode {
namespace {

using testing::MemoryFiles;
using testing::OgfBuilder;
using testing::RecordedNotices;

struct StatisticsFixture : ::testing::Test {
  StatisticsFixture() {
    block.onEvent1 = [this](const std::string& line) { lines.push_back(line); };
  }
  // Clears only the collected lines; the block's counters stay, so a test can report several times
  // between counts.
  std::vector<std::string> report() {
    lines.clear();
    block.doEvent11();
    return lines;
  }
  // The spaces at the line ends are part of the expected text: the models line has none, the other
  // three end with one.
  static std::vector<std::string> expected(int models, int containers, int lighting, int undef) {
    return {"Обнаруженно " + std::to_string(models) + " моделей",
            "Обнаруженно " + std::to_string(containers) + " контейнеров ",
            "Обнаруженно " + std::to_string(lighting) + " освещение ",
            "Неопределено " + std::to_string(undef) + " "};
  }
  MemoryFiles files;
  RecordedNotices notices;
  TClassMultiElementEx_8B4FC04 block{files, notices};
  std::vector<std::string> lines;
};

TEST_F(StatisticsFixture, ReportBeforeAnyCountIsFourZeroLines) {
  EXPECT_EQ(report(), expected(0, 0, 0, 0));
}

TEST_F(StatisticsFixture, CountsEachTypeCodeInExactlyOneCategory) {
  files.add("m2", OgfBuilder::model("a", "b").str());
  files.add("m17", OgfBuilder().typeCode(17).str());
  files.add("c", OgfBuilder::container({"x"}).str());
  files.add("l", OgfBuilder().typeCode(6).str());
  files.add("l-high", OgfBuilder().rawAt(12, {6, 0, 0, 1}).str());  // not 6 as a whole
  files.add("m-high", OgfBuilder().rawAt(12, {2, 0, 0, 1}).str());
  files.add("seven", OgfBuilder().typeCode(7).str());
  files.add("short", "tiny");
  // The file ends two bytes into the type code at offset 12, and those bytes, 5 and 0, are enough
  // to count it as a container.
  files.add("c14", std::string(12, 'x') + std::string("\x05\x00", 2));
  files.addUnreadable("locked");
  for (const char* path :
       {"m2", "m17", "c", "l", "l-high", "m-high", "seven", "short", "c14", "locked", "missing"}) {
    block.doEvent12(path);
  }
  // The eleven paths add up: m2 and m17 are models, c and c14 containers, l is lighting, and
  // l-high, m-high, seven, short, locked and missing are the 6 undefined.
  EXPECT_EQ(report(), expected(2, 2, 1, 6));
  EXPECT_EQ(notices.paths, std::vector<std::string>{"missing"});  // one box per missing file
  // Counting turns a counter into a real number and a reset makes it an integer again, though the
  // report prints both without a fraction.
  EXPECT_TRUE(block.models().isReal());
  EXPECT_TRUE(block.lighting().isReal());
}

TEST_F(StatisticsFixture, ResetClearsAndReportDoesNot) {
  files.add("m", OgfBuilder().typeCode(2).str());
  block.doEvent12("m");
  block.doEvent12("m");
  EXPECT_EQ(report(), expected(2, 0, 0, 0));
  EXPECT_EQ(report(), expected(2, 0, 0, 0));  // a report leaves the counters alone
  block.doEvent12("m");
  EXPECT_EQ(report(), expected(3, 0, 0, 0));  // counts accumulate until the next reset
  block.doEvent1();
  EXPECT_TRUE(block.models().isInteger());
  EXPECT_EQ(report(), expected(0, 0, 0, 0));
}

TEST_F(StatisticsFixture, EachCountOpensTheFileOnce) {
  files.add("m", OgfBuilder().typeCode(2).str());
  block.doEvent12("m");
  block.doEvent12("m");
  // Two counts of the same path make two opens, so nothing is remembered from the first.
  EXPECT_EQ(files.opens, 2);
}

}  // namespace
}  // namespace grimlode
