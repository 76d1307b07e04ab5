// Find and F5 while a scan runs: a search covers what the log shows so far and the scan goes on
// meanwhile, also under the notice of a search that found nothing; F5 starts the scan anew, as
// a click on "Заполнить спмсок" does.
#include <gtest/gtest.h>

#include <string>

#include "driver/big_scan_fixture.h"
#include "driver/find_dialog_controls.h"

namespace grimlode::gui_test {
namespace {

constexpr int kFiles = kBigTreeFiles;

class FindDuringScanTest : public BigScanFixture {
 protected:
  // Starts a full-log scan of the tree and returns once the log shows some twenty files.
  void startAndWaitForTheFirstFiles() {
    setFullLog(true);
    typeText(controls.folderEdit, pathOf(L"tree"));
    click(controls.fillButton);
    waitFor("the first descriptions in the log", kBigScanWait, [&] { return logLength() > 90000; });
  }
  LRESULT logLength() const { return sendMessage(controls.logMemo, WM_GETTEXTLENGTH, 0, 0); }
  // The start of an entry of the file at `path`, "f<number>_e<entry>_", which no other entry
  // holds.
  static std::wstring entryStart(const std::string& path, int entry) {
    const size_t name = path.find_last_of('\\') + 1;
    return toWide(path.substr(name, path.size() - name - 4) + "_e" + std::to_string(entry) + "_");
  }
};

TEST_F(FindDuringScanTest, ASearchCoversWhatTheLogShowsWhileTheScanGoesOn) {
  startMainWindow();
  startAndWaitForTheFirstFiles();
  const std::wstring shown = entryStart(paths_[0], 7);
  FindDialogControls dialog = openFindDialogAndType(*program, mainWindow, shown);
  pressKey(dialog.dialog, VK_RETURN);
  const MemoSelection selected = selectionAfter(controls.logMemo, {0, 0});
  const std::wstring log = windowTextWide(controls.logMemo);
  EXPECT_EQ(selected, occurrence(log, shown));
  EXPECT_FALSE(endsWithReport(toUtf8(log))) << "the scan must still run";

  // The last file's entries are not shown yet: the notice, and the log grows under it.
  const std::wstring notYetShown = entryStart(paths_.back(), 99);
  dialog = openFindDialogAndType(*program, dialog.dialog, notYetShown);
  pressKey(dialog.dialog, VK_RETURN);
  waitForNoticeBox(*program);
  const LRESULT underTheNotice = logLength();
  waitFor("the log to grow under the notice", kBigScanWait,
          [&] { return logLength() > underTheNotice; });
  confirmNotFoundNotice(*program, toUtf8(notYetShown));
  EXPECT_EQ(memoSelection(controls.logMemo), selected);

  // Esc in the dialog closes it and leaves the scan alone; once it has ended, Shift+F3 finds the
  // text from the log's end, where the scan leaves the caret.
  pressKey(dialog.dialog, VK_ESCAPE);
  waitFor("the Find dialog to close", kDialogTimeout,
          [&] { return findFindDialog(*program) == nullptr; });
  waitForReport(kBigScanWait);
  const std::string whole = logText();
  EXPECT_TRUE(whole == totalLine(kFiles) + descriptions(kFiles) + report(kFiles))
      << "the scan ran to its end";
  pressKey(mainWindow, VK_F3, {VK_SHIFT});
  EXPECT_EQ(selectionAfter(controls.logMemo, memoSelection(controls.logMemo)),
            occurrence(toWide(whole), notYetShown));
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(FindDuringScanTest, F5StartsTheScanAnew) {
  startMainWindow();
  startAndWaitForTheFirstFiles();
  const LRESULT before = logLength();
  pressKey(mainWindow, VK_F5);
  waitFor("the log to begin anew", kBigScanWait, [&] { return logLength() < before; });
  waitForReport(kBigScanWait);
  EXPECT_TRUE(logText() == totalLine(kFiles) + descriptions(kFiles) + report(kFiles))
      << "one whole log, of the new scan";
  EXPECT_EQ(listBoxCount(controls.fileListBox), kFiles);
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
