// "Заполнить спмсок": the scan, the log it writes, the status bar that follows the selected row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/scan_fixture.h"

namespace grimlode::gui_test {
namespace {

const std::string kEmptyReport = reportLines(0, 0, 0, 0);

class ScanTest : public ScanFixture {};

TEST_F(ScanTest, EmptyFolderEditEmptiesTheLogAndTheListAndWritesNothing) {
  startMainWindow();
  typeText(controls.logMemo, "typed by the user");
  scan("");
  EXPECT_EQ(windowText(controls.logMemo), "");
  EXPECT_EQ(listBoxCount(controls.fileListBox), 0);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(ScanTest, MissingFolderWritesTheFiveLinesWithZero) {
  startMainWindow();
  scan(pathOf(L"missing"));
  EXPECT_EQ(windowText(controls.logMemo), "Всего  найдено  0 файлов\r\n" + kEmptyReport);
  EXPECT_EQ(listBoxCount(controls.fileListBox), 0);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(ScanTest, RowsAreTheNamesOfTheOgfFilesWithoutExtension) {
  const std::string header(100, '\0');
  folder.makeFolder(L"tree\\sub\\deeper");
  folder.makeFolder(L"tree\\.hidden folder");
  for (const wchar_t* name :
       {L"tree\\a.ogf", L"tree\\UPPER.OGF", L"tree\\two.dots.ogf", L"tree\\sub\\b.ogf",
        L"tree\\sub\\deeper\\c.Ogf", L"tree\\near.ogfx", L"tree\\near.og", L"tree\\ogf",
        L"tree\\.dotfile.ogf", L"tree\\.hidden folder\\inside.ogf"}) {
    folder.writeFile(name, header);
  }
  startMainWindow();
  scan(pathOf(L"tree"));
  auto rows = listBoxRows(controls.fileListBox);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"UPPER", "a", "b", "c", "two.dots"}));
  const std::string log = windowText(controls.logMemo);
  EXPECT_EQ(log.rfind("Всего  найдено  5 файлов\r\n", 0), 0u) << log;
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(ScanTest, SelectedRowShowsItsFullPathInAStatusBarThatKeepsTheClientSize) {
  folder.makeFolder(L"tree\\sub");
  folder.writeFile(L"tree\\sub\\only.ogf", std::string(100, '\0'));
  startMainWindow();
  RECT clientBefore{};
  GetClientRect(mainWindow, &clientBefore);
  const int heightBefore = heightOf(outerRect(mainWindow));
  scan(pathOf(L"tree"));
  ASSERT_EQ(listBoxRows(controls.fileListBox), std::vector<std::string>{"only"});
  selectRow(controls.fileListBox, 0);
  EXPECT_EQ(waitForStatus(pathOf(L"tree\\sub\\only.ogf")), pathOf(L"tree\\sub\\only.ogf"));

  const HWND bar = findStatusBar(mainWindow);
  ASSERT_NE(bar, nullptr);
  RECT clientAfter{};
  GetClientRect(mainWindow, &clientAfter);
  EXPECT_EQ(heightOf(clientAfter) - heightOf(outerRect(bar)), heightOf(clientBefore));
  EXPECT_EQ(heightOf(outerRect(mainWindow)), heightBefore + heightOf(outerRect(bar)));
  EXPECT_EQ(closeProgram(), 0u);
}

// A new scan forgets the row seen last, so the same row number in the new list shows the new
// list's file at the next tick.
TEST_F(ScanTest, SameRowAfterANewScanShowsTheNewFile) {
  folder.makeFolder(L"first");
  folder.makeFolder(L"second");
  folder.writeFile(L"first\\one.ogf", std::string(100, '\0'));
  folder.writeFile(L"second\\two.ogf", std::string(100, '\0'));
  startMainWindow();
  scan(pathOf(L"first"));
  selectRow(controls.fileListBox, 0);
  ASSERT_EQ(waitForStatus(pathOf(L"first\\one.ogf")), pathOf(L"first\\one.ogf"));
  scan(pathOf(L"second"));
  selectRow(controls.fileListBox, 0);
  EXPECT_EQ(waitForStatus(pathOf(L"second\\two.ogf")), pathOf(L"second\\two.ogf"));
  EXPECT_EQ(closeProgram(), 0u);
}

// A scan too short to show progress, with no row selected in its list, leaves the status bar as
// it was: the earlier scan's path stays, also over the ticks that follow.
TEST_F(ScanTest, ShortScanWithNoSelectionKeepsTheEarlierPath) {
  folder.makeFolder(L"first");
  folder.makeFolder(L"second");
  folder.writeFile(L"first\\one.ogf", std::string(100, '\0'));
  folder.writeFile(L"second\\two.ogf", std::string(100, '\0'));
  const std::string path = pathOf(L"first\\one.ogf");
  startMainWindow();
  scan(pathOf(L"first"));
  selectRow(controls.fileListBox, 0);
  ASSERT_EQ(waitForStatus(path), path);
  scan(pathOf(L"second"));
  ASSERT_EQ(listBoxCurrentRow(controls.fileListBox), -1);
  // Two ticks at least; the bar must show the path at every look.
  std::string other;
  pollUntil(kTickWait, [&] {
    const std::string shown = windowText(findStatusBar(mainWindow));
    if (shown != path) other = shown;
    return false;
  });
  EXPECT_EQ(other, "") << "the status bar left the earlier path";
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
