// A scan of a tree that takes a few seconds: the window answers while it runs, the status bar
// shows its progress and then its rule again, Esc stops it, a second click starts it anew, a
// notice box opens at its place in the log, and the program closes in the middle of it.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/scan_fixture.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

// The scan's worker reads these files in a fraction of a second; what takes time is the window
// showing the log, and an edit control's cost is per line. Each file is a container of many
// short entries, so the full log has some 260,000 lines, and the worker waits while a few
// thousand lines are not yet shown: the run lasts as long as the window takes to show them,
// seconds, long enough to act on it while it runs on any machine, short enough for a test.
constexpr int kFiles = 2500;
constexpr int kFolders = 25;
constexpr int kEntries = 100;
constexpr size_t kEntryLength = 40;
// Writing the tree, then the longest scan, stay well below CTest's 90 s.
constexpr milliseconds kBigScanWait{45000};

const std::regex kWalkProgress(R"(Поиск файлов OGF: найдено (\d+)   \(Esc - остановить\))");
const std::regex kRunProgress(R"(Подсчёт типов: (\d+) из (\d+)   \(Esc - остановить\))");

std::string stoppedLine(int handled, int listed) {
  return "Сканирование остановлено (Esc): обработано " + std::to_string(handled) + " из " +
         std::to_string(listed) + " файлов\r\n";
}

class ScanProgressTest : public ScanFixture {
 protected:
  // tree\d0 ... tree\d24, kFiles containers in all; `paths_` in the order the scan lists them.
  void SetUp() override {
    for (int d = 0; d < kFolders; ++d) folder.makeFolder(L"tree\\d" + std::to_wstring(d));
    for (int i = 0; i < kFiles; ++i) {
      folder.writeFile(
          L"tree\\d" + std::to_wstring(i % kFolders) + L"\\f" + std::to_wstring(i) + L".ogf",
          OgfBuilder::container(entries(std::to_string(i))).str());
    }
    std::vector<std::wstring> listed;
    listOgfFiles((folder / L"tree\\").wstring(), listed);
    for (const std::wstring& path : listed) paths_.push_back(toUtf8(path));
    ASSERT_EQ(paths_.size(), static_cast<size_t>(kFiles));
  }

  // f<i>.ogf is a container of these entries.
  static std::vector<std::string> entries(const std::string& number) {
    std::vector<std::string> all;
    for (int e = 0; e < kEntries; ++e) {
      std::string entry = "f" + number + "_e" + std::to_string(e) + "_";
      entry.resize(kEntryLength, 'x');
      all.push_back(entry);
    }
    return all;
  }
  // The container's entries from its file name.
  static std::string described(const std::string& path, bool missing = false) {
    if (missing) return describedAs(path, "нет данных о типе") + "\r\n";
    const size_t name = path.find_last_of('\\') + 2;
    const std::string number = path.substr(name, path.size() - name - 4);
    return describedAs(path, " КОНТЕЙНЕР ", entries(number)) + "\r\n";
  }
  // The report of `counted` containers and `undefined` files.
  static std::string report(int counted, int undefined = 0) {
    return reportLines(0, counted, 0, undefined);
  }
  // The full log of the first `handled` files in list order, after the total line.
  std::string descriptions(size_t handled, size_t missingFrom = kFiles) const {
    std::string log;
    for (size_t i = 0; i < handled; ++i) log += described(paths_[i], i >= missingFrom);
    return log;
  }

  // Starts a scan of the tree and returns once the status bar shows the statistics run at
  // `handled` files or more (and not at its end).
  void startAndWaitForRun(int handled) {
    typeText(controls.folderEdit, pathOf(L"tree"));
    click(controls.fillButton);
    // What the bar showed, in order, for the message of a wait that runs out.
    std::string seen;
    try {
      waitFor("the statistics run to reach file " + std::to_string(handled), kBigScanWait, [&] {
        std::smatch match;
        const std::string status = statusText();
        if (seen.size() < 2000 && seen.find("\"" + status + "\"") == std::string::npos)
          seen += " \"" + status + "\"";
        return std::regex_match(status, match, kRunProgress) && std::stoi(match[1]) >= handled;
      });
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string(e.what()) + "; the status bar showed" + seen);
    }
  }
  std::string statusText() const {
    const HWND bar = findStatusBar(mainWindow);
    return bar != nullptr ? windowText(bar) : std::string();
  }
  void pressEscape() const {
    PostMessageW(controls.fileListBox, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  }

  std::vector<std::string> paths_;
};

TEST_F(ScanProgressTest, WindowAnswersWhileTheStatusBarShowsProgressThenShowsItsRuleAgain) {
  folder.makeFolder(L"small");
  folder.writeFile(L"small\\one.ogf", OgfBuilder::model("a", "b").str());
  startMainWindow();
  scan(pathOf(L"small"));
  selectRow(controls.fileListBox, 0);
  const std::string before = pathOf(L"small\\one.ogf");
  ASSERT_EQ(waitForStatus(before), before);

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

// Esc during the statistics run: the run stops before its next file; the list keeps every row;
// the log keeps the descriptions written, then the stopped line and the report so far.
TEST_F(ScanProgressTest, EscStopsTheRunWithTheStoppedLineAndTheReportOfTheFilesCounted) {
  startMainWindow();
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

// The files last in list order are removed once the walk has listed them, long before the run
// (which reads every file before them) comes to them.
class MissingAtTheEndTest : public ScanProgressTest {
 protected:
  void startWithTheLastFilesMissing(int missing) {
    setFullLog(true);
    typeText(controls.folderEdit, pathOf(L"tree"));
    click(controls.fillButton);
    waitFor("the walk to list every file", kBigScanWait,
            [&] { return listBoxCount(controls.fileListBox) == kFiles; });
    for (int i = kFiles - missing; i < kFiles; ++i) {
      ASSERT_TRUE(DeleteFileW(toWide(paths_[static_cast<size_t>(i)]).c_str()));
    }
  }
  HWND waitForNotice() const {
    HWND box = nullptr;
    waitFor("a notice box", kBigScanWait, [&] { return (box = program->findDialog()) != nullptr; });
    EXPECT_EQ(windowText(box), "File stream Error");
    EXPECT_EQ(messageBoxText(box), "File name not found!");
    return box;
  }
};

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
  setFullLog(true);
  startAndWaitForRun(kFiles / 25);
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), pathOf(L"tree") + "\r\n");
}

}  // namespace
}  // namespace grimlode::gui_test
