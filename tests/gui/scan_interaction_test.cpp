// What a user does while a scan runs, and what the window does then: the information window
// opened over the running scan with a notice arriving under it; "Полный лог" cleared during the
// run; a new scan clicked while a notice box is open; Esc in the main window under a notice box
// and in the box itself; Esc held down to close the information window. Keys are typed as a
// user types them, and go where the focus is.
#include <gtest/gtest.h>

#include <string>

#include "driver/big_scan_fixture.h"

namespace grimlode::gui_test {
namespace {

constexpr int kFiles = kBigTreeFiles;

// A key-down the keyboard's auto-repeat sends while the key is held: bit 30, the key was down.
constexpr LPARAM kRepeatedEscape = 0x40010001;
constexpr LPARAM kEscapeUp = static_cast<LPARAM>(0xC0010001u);

class ScanInteractionTest : public BigScanFixture {
 protected:
  // Confirms the box and waits until it is gone.
  void confirmNotice(HWND box) const {
    confirmDialog(box);
    waitFor("the box to close", kDialogTimeout, [&] { return !IsWindow(box); });
  }
  // The control of `window` that has the keyboard focus, once it has.
  HWND focusIn(HWND window) const {
    HWND focus = nullptr;
    waitFor("the focus in " + className(window), kDialogTimeout, [&] {
      focus = focusedWindow(program->threadId());
      return focus != nullptr && IsChild(window, focus);
    });
    return focus;
  }
  // How many files the log describes.
  static int describedFiles(const std::string& log) {
    int count = 0;
    for (size_t at = log.find("Файл \r\n[ "); at != std::string::npos;
         at = log.find("Файл \r\n[ ", at + 1))
      ++count;
    return count;
  }
};

// The information window opened while the run goes on: the run goes on under it, and its notice
// box opens over it; once both are closed, the main window is active again, and the log is the
// run's, up to the Esc that ends the test.
TEST_F(ScanInteractionTest, InformationWindowOpenedDuringTheRunWithANoticeArrivingUnderIt) {
  constexpr int kMissing = kFiles / 4;
  startMainWindow();
  startWithFilesMissing(kMissing, 1);
  doubleClickRow(controls.fileListBox, 0);
  const HWND window = waitForInformationWindow(*program);
  EXPECT_NE(windowText(findInformationWindowControls(window).descriptionMemo).find(paths_[0]),
            std::string::npos);
  for (int notice = 0; notice < 2; ++notice) {  // counting, then describing, the missing file
    const HWND box = waitForNotice();
    EXPECT_TRUE(IsWindowVisible(window)) << "the notice must come while the window is open";
    confirmNotice(box);
  }
  EXPECT_TRUE(IsWindowVisible(window));
  closeInformationWindow(window);
  waitFor("the main window to be active again", kDialogTimeout,
          [&] { return activeWindow() == mainWindow; });
  EXPECT_TRUE(IsWindowEnabled(mainWindow));
  pressEscape();
  waitForReport(kBigScanWait);
  const std::string log = logText();
  const int handled = handledBeforeTheStop(log);
  ASSERT_GT(handled, kMissing) << "the run went on after the notices, and stopped at Esc";
  EXPECT_TRUE(log == totalLine(kFiles) + descriptionsWithOneMissing(handled, kMissing) +
                         stoppedLine(handled, kFiles) + report(handled - 1, 1));
  EXPECT_EQ(closeProgram(), 0u);
}

// "Полный лог" is read for every file: cleared during the run, the files before it are
// described, those after it are not.
TEST_F(ScanInteractionTest, FullLogClearedDuringTheRunDescribesTheFilesBeforeItOnly) {
  startMainWindow();
  setFullLog(true);
  typeText(controls.folderEdit, pathOf(L"tree"));
  click(controls.fillButton);
  // Some twenty files described and shown (each description is some 4,500 characters).
  waitFor("the first descriptions in the log", kBigScanWait,
          [&] { return sendMessage(controls.logMemo, WM_GETTEXTLENGTH, 0, 0) > 90000; });
  setFullLog(false);
  waitForReport(kBigScanWait);
  const std::string log = logText();
  const int described = describedFiles(log);
  EXPECT_GT(described, 0);
  EXPECT_LT(described, kFiles) << "the run ended before the click";
  EXPECT_TRUE(log ==
              totalLine(kFiles) + descriptions(static_cast<size_t>(described)) + report(kFiles))
      << "described " << described;
  EXPECT_EQ(closeProgram(), 0u);
}

// A click on "Заполнить спмсок" under a notice box starts the new scan at once: it lists and
// shows its log while the box is open. The run of the box ends without a further box, and
// closing the box leaves the new log's view alone (the view of the old log is not put onto it).
TEST_F(ScanInteractionTest, FillUnderANoticeBoxStartsTheNewScanWhileTheBoxIsOpen) {
  constexpr int kMissing = kFiles / 4;
  startMainWindow();
  startWithFilesMissing(kMissing, 1);
  // The user reads the log a little way down while it grows.
  waitFor("the log to grow", kBigScanWait,
          [&] { return sendMessage(controls.logMemo, EM_GETLINECOUNT, 0, 0) > 200; });
  sendMessage(controls.logMemo, EM_LINESCROLL, 0, 20);
  const HWND box = waitForNotice();
  // The walk of the new scan no longer finds the file removed.
  click(controls.fillButton);
  waitFor("the new scan's rows under the box", kBigScanWait,
          [&] { return listBoxCount(controls.fileListBox) == kFiles - 1; });
  waitFor("the new scan's log under the box", kBigScanWait,
          [&] { return sendMessage(controls.logMemo, EM_GETLINECOUNT, 0, 0) > 200; });
  EXPECT_TRUE(IsWindow(box));
  confirmNotice(box);
  // Read at once: the new scan shows its log for seconds more.
  const MemoView view = memoView(controls.logMemo);
  ASSERT_FALSE(logEndsWithReport()) << "the new scan must still run";
  EXPECT_EQ(view.firstVisible, 0) << "the old log's view was put onto the new log";

  pressEscape();
  waitForReport(kBigScanWait);
  EXPECT_EQ(program->findDialog(), nullptr) << "a box of the run that was left";
  const std::string log = logText();
  const int handled = handledBeforeTheStop(log);
  ASSERT_GE(handled, 0);
  // The new list is the old one without the file removed.
  const std::string described =
      handled <= kMissing ? descriptions(static_cast<size_t>(handled))
                          : descriptions(kMissing) + descriptions(static_cast<size_t>(handled) + 1,
                                                                  kFiles, kMissing + 1);
  EXPECT_TRUE(log == totalLine(kFiles - 1) + described + stoppedLine(handled, kFiles - 1) +
                         report(handled))
      << "the log starts with:\n"
      << log.substr(0, 300);
  EXPECT_EQ(closeProgram(), 0u);
}

// Esc typed in the main window while the notice box of the run is open (the user has brought
// the window to the front under the box) stops the run before its next file; the box stays open
// and answers, and no further box opens (the description of the missing file raises none).
TEST_F(ScanInteractionTest, EscInTheMainWindowUnderANoticeBoxStopsTheRunAndTheBoxStays) {
  constexpr int kMissing = kFiles / 4;
  startMainWindow();
  startWithFilesMissing(kMissing, 2);
  const HWND box = waitForNotice();
  pressEscape();
  waitForReport(kBigScanWait);
  EXPECT_TRUE(IsWindow(box)) << "the run stopped under the open box";
  EXPECT_TRUE(logText() == totalLine(kFiles) + descriptionsWithOneMissing(kMissing + 1, kMissing) +
                               stoppedLine(kMissing + 1, kFiles) + report(kMissing, 1));
  confirmNotice(box);
  EXPECT_EQ(program->findDialog(), nullptr);
  EXPECT_EQ(closeProgram(), 0u);
}

// Esc typed where the focus is when the notice box opens, in the box: the box closes, as Esc
// closes any box, and the run stops before its next file: no further box (the next missing file
// would raise one), and the log ends with the stopped line and the report.
TEST_F(ScanInteractionTest, EscInTheNoticeBoxClosesItAndStopsTheRun) {
  constexpr int kMissing = kFiles / 4;
  startMainWindow();
  startWithFilesMissing(kMissing, 2);
  const HWND box = waitForNotice();
  waitFor("the focus in the box", kDialogTimeout, [&] {
    const HWND focus = focusedWindow(program->threadId());
    return focus != nullptr && IsChild(box, focus);
  });
  pressEscape(box);
  waitFor("the box to close", kDialogTimeout, [&] { return !IsWindow(box); });
  waitForReport(kBigScanWait);
  EXPECT_EQ(program->findDialog(), nullptr) << "a further box";
  EXPECT_TRUE(logText() == totalLine(kFiles) + descriptionsWithOneMissing(kMissing + 1, kMissing) +
                               stoppedLine(kMissing + 1, kFiles) + report(kMissing, 1))
      << "the log ends with:\n"
      << logText().substr(logText().size() > 400 ? logText().size() - 400 : 0);
  EXPECT_EQ(closeProgram(), 0u);
}

// Esc held down to close the information window opened during the run: the first press closes
// it; its repeats, which reach the main window once the window is gone, do not stop the run.
TEST_F(ScanInteractionTest, EscHeldDownClosesTheInformationWindowAndTheScanGoesOn) {
  startMainWindow();
  setFullLog(true);
  typeText(controls.folderEdit, pathOf(L"tree"));
  click(controls.fillButton);
  waitFor("some rows", kBigScanWait, [&] { return listBoxCount(controls.fileListBox) > 3; });
  doubleClickRow(controls.fileListBox, 1);
  const HWND window = waitForInformationWindow(*program);
  // The keys go where the focus is: in the information window, then back in the main window.
  // The first press is typed; its repeats are posted to the focus, where the keyboard's
  // auto-repeat sends them (Wine does not mark a typed key-down of a key held down as a repeat).
  pressEscape(window);
  waitFor("the information window to hide", kDialogTimeout,
          [&] { return !IsWindowVisible(window); });
  const HWND focus = focusIn(mainWindow);
  for (int repeat = 0; repeat < 5; ++repeat)
    PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, kRepeatedEscape);
  PostMessageW(focus, WM_KEYUP, VK_ESCAPE, kEscapeUp);
  // Messages are taken in order: once a message posted after the keys has been handled, so have
  // the keys.
  PostMessageW(controls.folderEdit, EM_SETSEL, 1, 2);
  waitFor("the keys to be handled", kDialogTimeout,
          [&] { return sendMessage(controls.folderEdit, EM_GETSEL, 0, 0) == MAKELRESULT(1, 2); });
  // A stopped run would show at most its backlog (the log of some sixty files, some 6,000
  // lines) and then its report; this one goes on well past that.
  const LRESULT lines = sendMessage(controls.logMemo, EM_GETLINECOUNT, 0, 0);
  waitFor("the run to go on", kBigScanWait, [&] {
    return sendMessage(controls.logMemo, EM_GETLINECOUNT, 0, 0) > lines + 12000 ||
           logEndsWithReport();
  });
  ASSERT_FALSE(logEndsWithReport()) << "the repeats stopped the run";
  pressEscape();
  waitForReport(kBigScanWait);
  const std::string log = logText();
  const int handled = handledBeforeTheStop(log);
  ASSERT_GT(handled, 0);
  EXPECT_TRUE(log == totalLine(kFiles) + descriptions(static_cast<size_t>(handled)) +
                         stoppedLine(handled, kFiles) + report(handled));
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
