// The status bar while a scan runs: it comes into being with the first path shown, not with the
// scan's progress; a row selected during the scan, also under its notice box, shows its path at
// the selection timer's next tick, and the progress leaves that path in place.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "driver/big_scan_fixture.h"

namespace grimlode::gui_test {
namespace {

using Clock = std::chrono::steady_clock;

class ScanStatusTest : public BigScanFixture {
 protected:
  // Selects `row` and waits for its path in the status bar: the next tick of the 1000 ms timer
  // shows it, so it must come within about a second; kTickWait gives a loaded machine room.
  // Returns the milliseconds it took.
  long long selectAndWaitForPath(int row) {
    const auto selected = Clock::now();
    selectRow(controls.fileListBox, row);
    const std::string path = paths_[static_cast<size_t>(row)];
    EXPECT_EQ(waitForStatus(path), path) << "the row selected does not show its path";
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - selected).count();
    std::printf("row %d showed its path %lld ms after it was selected\n", row, took);
    return took;
  }
};

// During a scan long enough to show progress: no bar until a row is selected; then the row's
// path, which stays for the rest of the scan, and after it.
TEST_F(ScanStatusTest, RowSelectedDuringTheScanShowsItsPathWhichTheProgressLeavesInPlace) {
  startMainWindow();
  setFullLog(true);
  typeText(controls.folderEdit, pathOf(L"tree"));
  const auto started = Clock::now();
  click(controls.fillButton);
  // Progress comes from 250 ms after the start on, every 250 ms: a second of the run has made
  // some, which must not have made a status bar.
  waitFor("a second of the scan", kBigScanWait,
          [&] { return Clock::now() - started >= std::chrono::seconds(1); });
  ASSERT_GT(listBoxCount(controls.fileListBox), 3);
  ASSERT_FALSE(logEndsWithReport()) << "the scan must still run";
  EXPECT_EQ(findStatusBar(mainWindow), nullptr) << "the scan's progress made a status bar";

  selectAndWaitForPath(3);
  EXPECT_FALSE(logEndsWithReport()) << "the path must show while the scan runs";
  // Some fifty files more (progress comes every 250 ms), then the rest of the scan up to an Esc:
  // the bar shows the path and nothing else.
  const LRESULT linesAtThePath = sendMessage(controls.logMemo, EM_GETLINECOUNT, 0, 0);
  std::string other;
  const auto watchTheBar = [&] {
    const std::string shown = statusText();
    if (shown != paths_[3] && other.empty()) other = shown;
  };
  waitFor("the log to grow", kBigScanWait, [&] {
    watchTheBar();
    return sendMessage(controls.logMemo, EM_GETLINECOUNT, 0, 0) > linesAtThePath + 5000 ||
           logEndsWithReport();
  });
  pressEscape();
  waitFor("the scan's report lines", kBigScanWait, [&] {
    watchTheBar();
    return logEndsWithReport();
  });
  EXPECT_EQ(other, "") << "the status bar left the path";
  EXPECT_EQ(statusText(), paths_[3]);
  EXPECT_EQ(closeProgram(), 0u);
}

// Under a notice box of the run, which leaves the main window enabled, the timer ticks on: a row
// selected there shows its path while the box is open.
TEST_F(ScanStatusTest, RowSelectedUnderANoticeBoxShowsItsPathWhileTheBoxIsOpen) {
  startMainWindow();
  startWithFilesMissing(kBigTreeFiles / 4, 1);
  const HWND box = waitForNotice();
  selectAndWaitForPath(5);
  EXPECT_TRUE(IsWindow(box)) << "the box must still be open";
  for (int notice = 0; notice < 2; ++notice) {  // counting, then describing, the missing file
    const HWND open = notice == 0 ? box : waitForNotice();
    confirmDialog(open);
    waitFor("the box to close", kDialogTimeout, [&] { return !IsWindow(open); });
  }
  pressEscape();
  waitForReport(kBigScanWait);
  EXPECT_EQ(statusText(), paths_[5]);
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
