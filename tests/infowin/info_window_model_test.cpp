/*
 * Drives the information window's model against in-memory files and recording doubles, so no
 * window, disk or process is involved. Opening a path fills three memos with a description, a hex
 * dump and a character dump, and the tests compare the recorded text. The path opened last is also
 * what the hex editor is then started with. Other cases cover the notice for an editor that did
 * not start, opens that nest inside one another, and the quoting of arguments.
 */
#include "infowin/info_window_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/memory_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode {
namespace {

using testing::MemoryFiles;
using testing::OgfBuilder;
using testing::RecordedNotices;

// One entry per add, whatever line breaks the text holds: a whole description is a single entry.
// After a clear, just what was added since remains.
struct RecordingMemo : MemoSink {
  void add(const std::string& text) override { lines.push_back(text); }
  void clear() override { lines.clear(); }
  std::vector<std::string> lines;
};

// Both ways of starting end in the same record, the command line followed by " #" and the show
// code, so a test sees what was started but not through which method.
struct RecordingLauncher : ProcessLauncher {
  LaunchOutcome start(const std::string& commandLine, int showCode) override {
    started.push_back(commandLine + " #" + std::to_string(showCode));
    return outcome;
  }
  LaunchOutcome startWindowsProgram(std::string_view program, const std::string& arguments,
                                    int showCode) override {
    return start(std::string(program) + " " + arguments, showCode);
  }
  std::vector<std::string> started;
  // Succeeds unless a test replaces it. The attempt is recorded before this is returned, so failed
  // starts are counted too.
  LaunchOutcome outcome = startedOutcome();
  static LaunchOutcome startedOutcome() {
    LaunchOutcome started;
    started.started = true;
    return started;
  }
};

struct InfoFixture : ::testing::Test {
  MemoryFiles files;
  RecordedNotices notices;
  RecordingLauncher launcher;
  RecordingMemo description, hex, chars;
  // Declared last because it is built from the members above. It works on these very objects, so
  // files added or outcomes changed later in a test reach it.
  InfoWindowModel model{files, notices, launcher, description, hex, chars};
};

TEST_F(InfoFixture, HundredByteFileShowsItsBytesThenZeros) {
  files.add("C:\\m\\a b.ogf", OgfBuilder::model("x", "y").padTo(100).str());
  model.open("C:\\m\\a b.ogf");
  // The dump covers 513 values whatever the file's size. At 16 a line that is 32 full lines and
  // one value left over.
  ASSERT_EQ(hex.lines.size(), 33u);
  EXPECT_EQ(hex.lines[0], "4F|47|46|2D|54|45|53|54|00|00|00|00|02|00|00|00");
  // Values 96 to 111, across the file's end at 100: the values past the end read as zero.
  EXPECT_EQ(hex.lines[6], "00|00|00|00|00|00|00|00|00|00|00|00|00|00|00|00");
  EXPECT_EQ(hex.lines[32], "00");
  // Character lines hold 15 values: 34 full lines take 510, and the last line takes the remaining
  // 3.
  ASSERT_EQ(chars.lines.size(), 35u);
  EXPECT_EQ(chars.lines[0], "OGF-TEST····☻··");  // visible stand-ins for 0 and 2
  EXPECT_EQ(chars.lines[34], "···");
  EXPECT_EQ(description.lines,
            std::vector<std::string>{
                "Файл \r\n[ C:\\m\\a b.ogf ]  \r\nсодержит МОДЕЛЬ\r\n<x>\r\n<y>\r\n"});
  EXPECT_TRUE(model.startHexEditor().started);
  EXPECT_EQ(launcher.started, std::vector<std::string>{"hexed.exe \"C:\\m\\a b.ogf\" #1"});
}

TEST_F(InfoFixture, HexEditorThatDoesNotStartIsReported) {
  files.add("C:\\m\\a.ogf", OgfBuilder::model("x", "y").str());
  model.open("C:\\m\\a.ogf");
  launcher.outcome = LaunchOutcome();
  launcher.outcome.notFound = true;
  launcher.outcome.systemError = 2;
  const LaunchOutcome outcome = model.startHexEditor();
  EXPECT_FALSE(outcome.started);
  EXPECT_TRUE(outcome.notFound);
  EXPECT_EQ(launcher.started.size(), 1u) << "one attempt, no retries";
}

// The notice names the editor and where it is looked for, in order; the current folder is not.
TEST(HexEditorNotice, NamesTheEditorAndWhereItIsLookedFor) {
  LaunchOutcome missing;
  missing.notFound = true;
  missing.systemError = 2;
  missing.programFolder = "C:\\Программы\\Grimlode";
  EXPECT_EQ(hexEditorNotStartedText(missing),
            "Не найден редактор hexed.exe.\r\n"
            "\r\n"
            "Редактор ищется по порядку:\r\n"
            "- в каталоге программы: C:\\Программы\\Grimlode\r\n"
            "- в системных каталогах Windows\r\n"
            "- в каталогах из переменной PATH\r\n"
            "\r\n"
            "Положите hexed.exe в каталог программы.");

  // Found, but not a program the system can start.
  LaunchOutcome failed = missing;
  // The notFound flag picks the wording: when false, the error code appears in the first line and
  // the closing advice to put the editor in the program's folder is dropped. The list of searched
  // places stays.
  failed.notFound = false;
  failed.systemError = 193;
  const std::string text = hexEditorNotStartedText(failed);
  EXPECT_TRUE(text.starts_with("Не удалось запустить редактор hexed.exe (код ошибки 193).\r\n"))
      << text;
  EXPECT_NE(text.find("- в каталоге программы: C:\\Программы\\Grimlode\r\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("текущем"), std::string::npos) << text;
  EXPECT_EQ(text.find("Положите"), std::string::npos) << text;
}

TEST_F(InfoFixture, LastLinesOfALongFile) {
  std::string bytes(600, 'a');
  // Indexes 510 to 512 are the last three shown. The 87 bytes after them must not appear, and 'Z'
  // (5A) stands alone on the last hex line.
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
  // Memos that were not cleared between the opens would hold 66 and 70 lines here.
  EXPECT_EQ(hex.lines.size(), 33u);
  EXPECT_EQ(chars.lines.size(), 35u);
  EXPECT_EQ(description.lines,
            std::vector<std::string>{"Файл \r\n[ b ]  \r\nсодержит ОСВЕЩЕНИЕ\r\n"});
  EXPECT_EQ(model.bytes().count(), 513u);
}

TEST_F(InfoFixture, MissingFileGivesTwoNoticesAndZeroDump) {
  model.open("gone");
  // One open of a missing file reports the same path twice, yet still fills the dump and the
  // description.
  EXPECT_EQ(notices.paths, (std::vector<std::string>{"gone", "gone"}));
  EXPECT_EQ(model.bytes().items(), std::vector<std::int32_t>(513, 0));
  EXPECT_EQ(hex.lines.size(), 33u);
  EXPECT_EQ(description.lines,
            std::vector<std::string>{"Файл \r\n[ gone ]  \r\nсодержит нет данных о типе\r\n"});
}

// A notice box leaves the main window enabled: an open asked from under the box of another
// open's read (a double click on another row) does nothing, and the window shows the file of
// the first open only, its 513 bytes and one description.
TEST(InfoWindowOpen, AnOpenUnderAnotherOpensNoticeDoesNothing) {
  struct ReenteringNotices : FileNotices {
    void fileNameNotFound(const std::string& path) override {
      paths.push_back(path);
      // Runs inside the outer open, before it has returned. An empty function means no nested
      // attempt.
      if (again) opened.push_back(again());
    }
    std::function<bool()> again;
    std::vector<std::string> paths;
    std::vector<bool> opened;
  };
  MemoryFiles files;
  // This file exists, so a nested open that went through would show 7A bytes in place of the zeros
  // checked below.
  files.add("other", std::string(600, 'z'));
  ReenteringNotices notices;
  RecordingLauncher launcher;
  RecordingMemo description, hex, chars;
  InfoWindowModel model{files, notices, launcher, description, hex, chars};
  notices.again = [&] { return model.open("other"); };

  // True although the file is missing: the result tells that the open was carried out, not that
  // the file was found.
  EXPECT_TRUE(model.open("gone"));
  EXPECT_EQ(notices.paths, (std::vector<std::string>{"gone", "gone"}));
  // One refused attempt for each of the two notices.
  EXPECT_EQ(notices.opened, (std::vector<bool>{false, false}));
  EXPECT_EQ(model.bytes().items(), std::vector<std::int32_t>(513, 0));
  ASSERT_EQ(hex.lines.size(), 33u);
  EXPECT_EQ(hex.lines[0], "00|00|00|00|00|00|00|00|00|00|00|00|00|00|00|00");
  EXPECT_EQ(chars.lines.size(), 35u);
  EXPECT_EQ(description.lines,
            std::vector<std::string>{"Файл \r\n[ gone ]  \r\nсодержит нет данных о типе\r\n"});
  // The refused opens must not change which file the hex editor would get either.
  EXPECT_EQ(model.hexEditorCommandLine(), "hexed.exe \"gone\"");
  // Once it has ended, the next open works as ever.
  notices.again = nullptr;
  EXPECT_TRUE(model.open("other"));
  EXPECT_EQ(hex.lines[0], "7A|7A|7A|7A|7A|7A|7A|7A|7A|7A|7A|7A|7A|7A|7A|7A");
}

TEST(QuoteArgument, KeepsOneArgumentWhateverItHolds) {
  EXPECT_EQ(quoteArgument("C:\\a b\\c.ogf"), "\"C:\\a b\\c.ogf\"");
  EXPECT_EQ(quoteArgument("x\" -evil"), "\"x\\\" -evil\"");
  // A backslash before the closing quote is doubled, or it would escape that quote and the
  // argument would run on. Backslashes elsewhere in the path stay single.
  EXPECT_EQ(quoteArgument("C:\\dir\\"), "\"C:\\dir\\\\\"");
  // Without the quotes an empty argument would vanish from the command line.
  EXPECT_EQ(quoteArgument(""), "\"\"");
}

}  // namespace
}  // namespace grimlode
