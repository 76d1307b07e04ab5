#include "infowin/info_window_model.h"

#include <gtest/gtest.h>

#include "tests/support/memory_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode {
namespace {

using testing::MemoryFiles;
using testing::OgfBuilder;
using testing::RecordedNotices;

struct RecordingMemo : MemoSink {
  void add(const std::string& text) override { lines.push_back(text); }
  void clear() override { lines.clear(); }
  std::vector<std::string> lines;
};

struct RecordingLauncher : ProcessLauncher {
  void start(const std::string& commandLine, int showCode) override {
    started.push_back(commandLine + " #" + std::to_string(showCode));
  }
  std::vector<std::string> started;
};

struct InfoFixture : ::testing::Test {
  MemoryFiles files;
  RecordedNotices notices;
  RecordingLauncher launcher;
  RecordingMemo description, hex, chars;
  InfoWindowModel model{files, notices, launcher, description, hex, chars};
};

TEST_F(InfoFixture, HundredByteFileShowsItsBytesThenZeros) {
  files.add("C:\\m\\a b.ogf", OgfBuilder::model("x", "y").padTo(100).str());
  model.open("C:\\m\\a b.ogf");
  ASSERT_EQ(hex.lines.size(), 33u);
  EXPECT_EQ(hex.lines[0], "4F|47|46|2D|54|45|53|54|00|00|00|00|02|00|00|00");
  EXPECT_EQ(hex.lines[6], "00|00|00|00|00|00|00|00|00|00|00|00|00|00|00|00");
  EXPECT_EQ(hex.lines[32], "00");
  ASSERT_EQ(chars.lines.size(), 35u);
  EXPECT_EQ(chars.lines[0], "OGF-TEST····☻··");  // visible stand-ins for 0 and 2
  EXPECT_EQ(chars.lines[34], "···");
  EXPECT_EQ(description.lines,
            std::vector<std::string>{
                "Файл \r\n[ C:\\m\\a b.ogf ]  \r\nсодержит МОДЕЛЬ\r\n<x>\r\n<y>\r\n"});
  model.startHexEditor();
  EXPECT_EQ(launcher.started, std::vector<std::string>{"hexed.exe \"C:\\m\\a b.ogf\" #1"});
}

TEST_F(InfoFixture, LastLinesOfALongFile) {
  std::string bytes(600, 'a');
  bytes[510] = 'X';
  bytes[511] = 'Y';
  bytes[512] = 'Z';
  files.add("long", bytes);
  model.open("long");
  EXPECT_EQ(hex.lines.back(), "5A");
  EXPECT_EQ(chars.lines.back(), "XYZ");
}

TEST_F(InfoFixture, SecondOpenReplacesEverything) {
  files.add("a", OgfBuilder::container({"one"}).str());
  files.add("b", OgfBuilder().typeCode(6).str());
  model.open("a");
  model.open("b");
  EXPECT_EQ(hex.lines.size(), 33u);
  EXPECT_EQ(chars.lines.size(), 35u);
  EXPECT_EQ(description.lines,
            std::vector<std::string>{"Файл \r\n[ b ]  \r\nсодержит ОСВЕЩЕНИЕ\r\n"});
  EXPECT_EQ(model.bytes().count(), 513u);
}

TEST_F(InfoFixture, MissingFileGivesTwoNoticesAndZeroDump) {
  model.open("gone");
  EXPECT_EQ(notices.paths, (std::vector<std::string>{"gone", "gone"}));
  EXPECT_EQ(model.bytes().items(), std::vector<std::int32_t>(513, 0));
  EXPECT_EQ(hex.lines.size(), 33u);
  EXPECT_EQ(description.lines,
            std::vector<std::string>{"Файл \r\n[ gone ]  \r\nсодержит нет данных о типе\r\n"});
}

TEST(QuoteArgument, KeepsOneArgumentWhateverItHolds) {
  EXPECT_EQ(quoteArgument("C:\\a b\\c.ogf"), "\"C:\\a b\\c.ogf\"");
  EXPECT_EQ(quoteArgument("x\" -evil"), "\"x\\\" -evil\"");
  EXPECT_EQ(quoteArgument("C:\\dir\\"), "\"C:\\dir\\\\\"");
  EXPECT_EQ(quoteArgument(""), "\"\"");
}

}  // namespace
}  // namespace grimlode
