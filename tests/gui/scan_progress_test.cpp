// A scan of a tree that takes a few seconds: the window answers while it runs, the status bar
// shows its progress and then its rule again, Esc stops it, a second click starts it anew, a
// notice box opens at its place in the log, and the program closes in the middle of it.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "driver/big_scan_fixture.h"

namespace grimlode::gui_test {
namespace {

constexpr int kFiles = kBigTreeFiles;

class ScanProgressTest : public BigScanFixture {};

TEST_F(ScanProgressTest, WindowAnswersWhileTheStatusBarShowsProgressThenShowsItsRuleAgain) {
  startMainWindow();
  showAPathFirst();
  const std::string before = pathOf(L"small\\one.ogf");

  setFullLog(true);
  typeText(controls.folderEdit, pathOf(L"tree"));
  click(controls.fillButton);
  // Until the status bar leaves its progress texts, the scan runs: the window must answer.
  int answeredDuringTheRun = 0;
  bool sawRun = false;
  waitFor("the status bar to leave its progress", kBigScanWait, [&] {
    const std::string status = statusText();
    const bool progress =
        std::regex_match(status, kWalkProgress) || std::regex_match(status, kRunProgress);
    sawRun = sawRun || std::regex_match(status, kRunProgress);
    if (!progress) return sawRun || logEndsWithReport();
    // A message the window thread must answer; sendMessage fails when it does not in 5 s.
    sendMessage(mainWindow, WM_NULL, 0, 0);
    answeredDuringTheRun += sawRun ? 1 : 0;
    return false;
  });
  EXPECT_TRUE(sawRun) << "no \"i из N\" in the status bar";
  EXPECT_GT(answeredDuringTheRun, 0);
  waitForReport(kBigScanWait);
  EXPECT_TRUE(logText() == totalLine(kFiles) + descriptions(kFiles) + report(kFiles))
      << "the log is not what the scan writes";
  EXPECT_EQ(listBoxCount(controls.fileListBox), kFiles);

  // No row of the new list is selected: the text from before the scan comes back; a selected
  // row shows at the next tick.
  EXPECT_EQ(waitForStatus(before), before);
  selectRow(controls.fileListBox, 7);
  EXPECT_EQ(waitForStatus(paths_[7]), paths_[7]);
  EXPECT_EQ(closeProgram(), 0u);
}

// Explorer, restarted, makes the taskbar buttons anew and tells every window so with the
// registered "TaskbarButtonCreated": the window takes it during the run (and makes its taskbar
// list again for the new button), and the run ends as ever. (What the button shows cannot be
// read back under Wine, whose taskbar list shows no progress.)
TEST_F(ScanProgressTest, TaskbarButtonMadeAgainDuringTheRunIsTaken) {
  const UINT buttonCreated = RegisterWindowMessageW(L"TaskbarButtonCreated");
  ASSERT_NE(buttonCreated, 0u);
  startMainWindow();
  showAPathFirst();
  setFullLog(true);  // a run of some seconds
  startAndWaitForRun(kFiles / 25);
  EXPECT_EQ(sendMessage(mainWindow, buttonCreated, 0, 0), 0);
  waitForReport(kBigScanWait);
  EXPECT_TRUE(logText() == totalLine(kFiles) + descriptions(kFiles) + report(kFiles));
  EXPECT_EQ(sendMessage(mainWindow, buttonCreated, 0, 0), 0) << "and after the run";
  EXPECT_EQ(closeProgram(), 0u);
}

// Esc during the statistics run: the run stops before its next file; the list keeps every row;
// the log keeps the descriptions written, then the stopped line and the report so far.
TEST_F(ScanProgressTest, EscStopsTheRunWithTheStoppedLineAndTheReportOfTheFilesCounted) {
  startMainWindow();
  showAPathFirst();
  setFullLog(true);
  startAndWaitForRun(kFiles / 25);
  pressEscape();
  waitForReport(kBigScanWait);
  const std::string log = logText();
  std::smatch match;
  ASSERT_TRUE(std::regex_search(log, match, std::regex(R"(обработано (\d+) из (\d+) файлов)")))
      << "no stopped line";
  const int handled = std::stoi(match[1]);
  EXPECT_EQ(std::stoi(match[2]), kFiles);
  EXPECT_LT(handled, kFiles) << "the run was over before Esc";
  EXPECT_TRUE(log == totalLine(kFiles) + descriptions(handled) + stoppedLine(handled, kFiles) +
                         report(handled))
      << "stopped after " << handled << "; the log ends with:\n"
      << log.substr(log.size() > 600 ? log.size() - 600 : 0);
  EXPECT_EQ(listBoxCount(controls.fileListBox), kFiles);
  EXPECT_FALSE(std::regex_match(statusText(), kRunProgress)) << "the progress stays";
  EXPECT_EQ(closeProgram(), 0u);
}

// Esc at once, during the walk or just after: whatever was found is listed, counted as far as the
// run came, and the log says so.
TEST_F(ScanProgressTest, EscRightAfterTheClickStopsWithTheFilesFoundSoFar) {
  startMainWindow();
  typeText(controls.folderEdit, pathOf(L"tree"));
  postClick(controls.fillButton);
  pressEscape();
  waitForReport(kBigScanWait);
  const int rows = listBoxCount(controls.fileListBox);
  const std::string log = logText();
  std::smatch match;
  ASSERT_TRUE(std::regex_search(log, match, std::regex(R"(обработано (\d+) из (\d+) файлов)")))
      << log;
  const int handled = std::stoi(match[1]);
  EXPECT_EQ(std::stoi(match[2]), rows);
  EXPECT_TRUE(log == totalLine(rows) + stoppedLine(handled, rows) + report(handled)) << log;
  EXPECT_LT(handled, kFiles);
  EXPECT_EQ(closeProgram(), 0u);
}

// A second click during the run stops it and scans again: the list and the log are the new
// scan's alone.
TEST_F(ScanProgressTest, SecondClickDuringTheRunStartsTheScanAnew) {
  startMainWindow();
  showAPathFirst();
  setFullLog(true);
  startAndWaitForRun(kFiles / 25);
  click(controls.fillButton);
  waitForReport(kBigScanWait);
  EXPECT_EQ(listBoxCount(controls.fileListBox), kFiles);
  const std::string log = logText();
  EXPECT_TRUE(log == totalLine(kFiles) + descriptions(kFiles) + report(kFiles))
      << "the log starts with:\n"
      << log.substr(0, 400);
  EXPECT_EQ(closeProgram(), 0u);
}

class MissingAtTheEndTest : public ScanProgressTest {};

// The box opens when the log shows everything before the missing file and nothing after it;
// the main window stays enabled and answers under it; one box at a time, the run waiting.
TEST_F(MissingAtTheEndTest, NoticeBoxOpensAtItsPlaceInTheLogAndTheRunWaitsForIt) {
  startMainWindow();
  startWithTheLastFilesMissing(1);
  const std::string before = totalLine(kFiles) + descriptions(kFiles - 1);
  for (const char* which : {"counting", "describing"}) {
    SCOPED_TRACE(std::string("the box of ") + which);
    const HWND box = waitForNotice();
    EXPECT_TRUE(IsWindowEnabled(mainWindow));
    sendMessage(mainWindow, WM_NULL, 0, 0);
    Sleep(300);  // the run waits: nothing more comes
    EXPECT_TRUE(logText() == before) << "the log ends with:\n"
                                     << logText().substr(logText().size() - 300);
    confirmDialog(box);
    waitFor("the box to close", kDialogTimeout, [&] { return !IsWindow(box); });
  }
  waitForReport(kBigScanWait);
  EXPECT_EQ(program->findDialog(), nullptr) << "no third box";
  EXPECT_TRUE(logText() ==
              totalLine(kFiles) + descriptions(kFiles, kFiles - 1) + report(kFiles - 1, 1));
  // The view follows the log to its end, the box notwithstanding.
  const MemoView view = memoView(controls.logMemo);
  EXPECT_TRUE(view.shows(view.lineCount - 2)) << "first visible line " << view.firstVisible;
  EXPECT_EQ(closeProgram(), 0u);
}

// Closing while a notice box of the run is open: the run stops before its next file, no other
// box opens, "SAV.TXT" holds the folder, and the program ends with 0.
TEST_F(MissingAtTheEndTest, CloseUnderANoticeBoxEndsTheProgramWithoutFurtherBoxes) {
  startMainWindow();
  startWithTheLastFilesMissing(2);
  const HWND box = waitForNotice();
  PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  bool anotherBox = false;
  waitFor("the program to end", kExitTimeout, [&] {
    const HWND dialog = program->findDialog();
    anotherBox = anotherBox || (dialog != nullptr && dialog != box);
    return program->hasExited();
  });
  EXPECT_FALSE(anotherBox);
  EXPECT_EQ(program->waitForExit(), 0u);
  EXPECT_EQ(savedFile(), pathOf(L"tree") + "\r\n");
}

// Closing during a run: the program ends with 0 without reading the remaining files, having
// saved the folder.
TEST_F(ScanProgressTest, CloseDuringTheRunEndsTheProgramAndSavesTheFolder) {
  startMainWindow();
  showAPathFirst();
  setFullLog(true);
  startAndWaitForRun(kFiles / 25);
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), pathOf(L"tree") + "\r\n");
}

}  // namespace
}  // namespace grimlode::gui_test
