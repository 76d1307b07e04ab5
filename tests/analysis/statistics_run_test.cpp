/*
 * Checks the whole log of a statistics run: the total, a description of each file when the full
 * log is on, then the four report lines. Both blocks and the run's own entry callback append to
 * one string, so the comparison also proves the order in which they write. The predicate passed to
 * run stands for the full log setting.
 */
#include "analysis/statistics_run.h"

#include <gtest/gtest.h>

#include "tests/support/memory_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode {
namespace {

using testing::MemoryFiles;
using testing::OgfBuilder;
using testing::RecordedNotices;

struct RunFixture : ::testing::Test {
  RunFixture() {
    statistics.onEvent1 = [this](const std::string& line) { log += line + "\r\n"; };
    description.onEvent1 = [this](const std::string& text) { log += text + "\r\n"; };
    files.add("m", OgfBuilder::model("a", "b").str());
    files.add("l", OgfBuilder().typeCode(6).str());
  }
  std::string run(const std::vector<std::string>& paths, std::function<bool()> fullLog) {
    // Only the log starts afresh; the blocks are shared by the runs of a test, which lets a second
    // run show that the counters were reset.
    log.clear();
    StatisticsRun{statistics, description, std::move(fullLog),
                  [this](const std::string& entry) { log += entry + "\r\n"; }}
        .run(paths.size(), paths);
    return log;
  }
  MemoryFiles files;
  RecordedNotices notices;
  TClassMultiElementEx_8B4FC04 statistics{files, notices};
  TClassMultiElementEx_8B5C560 description{files, notices};
  std::string log;
};

// The report for "m", "l" and "gone": one model, no container, one lighting, and the missing file
// as undefined.
const std::string kReport00 =
    "Обнаруженно 1 моделей\r\nОбнаруженно 0 контейнеров \r\nОбнаруженно 1 освещение \r\n"
    "Неопределено 1 \r\n";

TEST_F(RunFixture, PlainLogIsTotalAndFourLines) {
  EXPECT_EQ(run({}, [] { return false; }),
            "Всего  найдено  0 файлов\r\nОбнаруженно 0 моделей\r\nОбнаруженно 0 контейнеров \r\n"
            "Обнаруженно 0 освещение \r\nНеопределено 0 \r\n");
  EXPECT_EQ(run({"m", "l", "gone"}, [] { return false; }),
            "Всего  найдено  3 файлов\r\n" + kReport00);
  // Counters do not add up across runs.
  EXPECT_EQ(run({"m", "l", "gone"}, [] { return false; }),
            "Всего  найдено  3 файлов\r\n" + kReport00);
}

TEST_F(RunFixture, FullLogPutsDescriptionsBetweenTotalAndReport) {
  // A description already ends with CR LF and the fixture adds another, which gives the blank line
  // after each one.
  const std::string expected =
      "Всего  найдено  3 файлов\r\n"
      "Файл \r\n[ m ]  \r\nсодержит МОДЕЛЬ\r\n<a>\r\n<b>\r\n\r\n"
      "Файл \r\n[ l ]  \r\nсодержит ОСВЕЩЕНИЕ\r\n\r\n"
      "Файл \r\n[ gone ]  \r\nсодержит нет данных о типе\r\n\r\n" +
      kReport00;
  EXPECT_EQ(run({"m", "l", "gone"}, [] { return true; }), expected);
  // A missing file: one notice from each block that opens it.
  EXPECT_EQ(notices.paths, (std::vector<std::string>{"gone", "gone"}));
}

TEST_F(RunFixture, FullLogIsAskedForEveryFile) {
  int asked = 0;
  // The predicate is true only at its second call, so "m" is counted without a description and "l"
  // gets one. An answer kept from the start of the run would leave out both.
  const std::string log2 = run({"m", "l"}, [&] { return ++asked == 2; });
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(log2.find("[ m ]"), std::string::npos);
  EXPECT_NE(log2.find("[ l ]"), std::string::npos);
}

}  // namespace
}  // namespace grimlode
