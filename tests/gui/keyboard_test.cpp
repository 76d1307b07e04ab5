// Keys as Windows users expect them of a list and a dialog: Enter on the file list opens the
// current row as a double click does, Esc closes the information window as its close box does,
// Ctrl+C copies the current row's full path, Alt+F4 and the system menu close the windows.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/clipboard.h"
#include "driver/information_window_fixture.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

class KeyboardTest : public InformationWindowFixture {
 protected:
  // Two files whose rows, "a" and "b", are not their paths.
  void SetUp() override {
    folder.makeFolder(L"tree");
    folder.makeFolder(L"tree\\sub");
    folder.writeFile(L"tree\\a.ogf", OgfBuilder::model("a", "a").str());
    folder.writeFile(L"tree\\sub\\b.ogf", OgfBuilder::model("b", "b").str());
  }

  // Scans the tree and clicks the row of b.ogf: the list has the focus.
  void scanAndClickSecondRow() {
    scan(pathOf(L"tree"));
    ASSERT_EQ(listBoxRows(controls.fileListBox), (std::vector<std::string>{"a", "b"}));
    clickRow(controls.fileListBox, 1);
    waitForFocus(controls.fileListBox);
  }

  void waitForFocus(HWND control) const {
    waitFor("the focus on " + className(control), milliseconds{2000},
            [&] { return focusedWindow(program->threadId()) == control; });
  }

  // Tabs from the browse button, where the focus starts, to the empty file list.
  void focusEmptyList() {
    waitForFocus(controls.browseButton);
    for (int i = 0; i < 4; ++i) pressTab(mainWindow);
    waitForFocus(controls.fileListBox);
  }

  // Keys are handled in order: once a Tab after a key has moved the focus on, the key before it
  // has been handled too.
  void waitUntilKeysHandled() {
    pressTab(mainWindow);
    waitForFocus(controls.folderEdit);
  }
};

TEST_F(KeyboardTest, EnterOnTheListOpensTheCurrentRowAsADoubleClickDoes) {
  startMainWindow();
  scanAndClickSecondRow();
  pressKey(mainWindow, VK_RETURN);
  const HWND window = waitForInformationWindow(*program);
  const InformationWindowControls info = findInformationWindowControls(window);
  EXPECT_NE(windowText(info.descriptionMemo).find(pathOf(L"tree\\sub\\b.ogf")), std::string::npos);
  EXPECT_FALSE(IsWindowEnabled(mainWindow)) << "the window is modal";
  closeInformationWindow(window);
  // Enter typed no character into the list's search by first letter: the row stays.
  EXPECT_EQ(listBoxCurrentRow(controls.fileListBox), 1);
  EXPECT_EQ(closeProgram(), 0u);
}

// Enter held down on the list: the first press opens the window; the repeats, which go to the
// dump memo that has the focus there, type nothing into it.
TEST_F(KeyboardTest, EnterHeldDownOpensTheWindowOnceAndTypesNothingIntoIt) {
  constexpr LPARAM kFirstPress = 0x001C0001;
  constexpr LPARAM kRepeat = 0x401C0001;
  startMainWindow();
  scanAndClickSecondRow();
  PostMessageW(controls.fileListBox, WM_KEYDOWN, VK_RETURN, kFirstPress);
  const HWND window = waitForInformationWindow(*program);
  const InformationWindowControls info = findInformationWindowControls(window);
  waitForFocus(info.hexMemo);
  const std::string dump = windowText(info.hexMemo);
  for (int repeat = 0; repeat < 5; ++repeat)
    PostMessageW(info.hexMemo, WM_KEYDOWN, VK_RETURN, kRepeat);
  PostMessageW(info.hexMemo, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
  // Messages are taken in order: once a message posted after the keys has been handled, so have
  // the keys.
  PostMessageW(info.hexMemo, EM_SETSEL, 1, 2);
  waitFor("the keys to be handled", kDialogTimeout,
          [&] { return sendMessage(info.hexMemo, EM_GETSEL, 0, 0) == MAKELRESULT(1, 2); });
  EXPECT_EQ(windowText(info.hexMemo), dump);
  closeInformationWindow(window);
  EXPECT_EQ(findInformationWindow(*program), nullptr);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(KeyboardTest, EnterWithNoRowOpensNothing) {
  startMainWindow();
  focusEmptyList();
  pressKey(mainWindow, VK_RETURN);
  waitUntilKeysHandled();
  EXPECT_EQ(findInformationWindow(*program), nullptr);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(KeyboardTest, EscClosesTheInformationWindowWhereverItsFocusIs) {
  startMainWindow();
  HWND window = scanAndOpen("a");
  pressKey(window, VK_ESCAPE);
  waitFor("the information window to hide", kDialogTimeout,
          [&] { return !IsWindowVisible(window); });
  EXPECT_TRUE(IsWindowEnabled(mainWindow));
  waitFor("the main window to be active again", kDialogTimeout,
          [&] { return activeWindow() == mainWindow; });

  // Again, with the focus in the description memo.
  window = openRow("b");
  const InformationWindowControls info = findInformationWindowControls(window);
  const std::string description = windowText(info.descriptionMemo);
  pressTab(window);
  waitFor("the focus in a memo", milliseconds{2000},
          [&] { return focusedWindow(program->threadId()) == info.descriptionMemo; });
  pressKey(window, VK_ESCAPE);
  waitFor("the information window to hide", kDialogTimeout,
          [&] { return !IsWindowVisible(window); });
  EXPECT_EQ(windowText(info.descriptionMemo), description);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(KeyboardTest, CtrlCCopiesTheFullPathOfTheCurrentRow) {
  startMainWindow();
  scanAndClickSecondRow();
  setClipboardText(L"before");
  pressKey(mainWindow, 'C', {VK_CONTROL});
  waitUntilKeysHandled();
  const std::wstring path = toWide(pathOf(L"tree\\sub\\b.ogf"));
  std::optional<std::wstring> copied;
  pollUntil(kDialogTimeout, [&] {
    copied = clipboardText();
    return copied == path;
  });
  EXPECT_EQ(copied, path);
  EXPECT_EQ(listBoxCurrentRow(controls.fileListBox), 1);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(KeyboardTest, CtrlCWithNoRowLeavesTheClipboardAlone) {
  startMainWindow();
  focusEmptyList();
  setClipboardText(L"before");
  pressKey(mainWindow, 'C', {VK_CONTROL});
  waitUntilKeysHandled();
  EXPECT_EQ(clipboardText(), L"before");
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(KeyboardTest, AltF4ClosesTheInformationWindowThenTheProgram) {
  startMainWindow();
  const HWND window = scanAndOpen("a");
  pressKey(window, VK_F4, {VK_MENU});
  waitFor("the information window to hide", kDialogTimeout,
          [&] { return !IsWindowVisible(window); });
  EXPECT_FALSE(program->hasExited());
  waitFor("the main window to be active again", kDialogTimeout,
          [&] { return activeWindow() == mainWindow; });
  pressKey(mainWindow, VK_F4, {VK_MENU});
  EXPECT_EQ(program->waitForExit(), 0u);
  EXPECT_EQ(savedFile(), pathOf(L"tree") + "\r\n");
}

bool systemMenuShown(const ProgramUnderTest& program) {
  for (HWND window : program.topLevelWindows()) {
    if (className(window) == "#32768") return true;
  }
  return false;
}

bool runsUnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Alt+Space opens the system menu at its first entry; Esc closes it again, and Up goes round to
// the last entries: Close is the last one (Wine adds "About Wine" after it).
TEST_F(KeyboardTest, SystemMenuOpensByKeyboardAndItsCloseClosesTheProgram) {
  startMainWindow();
  pressKey(mainWindow, VK_SPACE, {VK_MENU});
  waitFor("the system menu", kDialogTimeout, [&] { return systemMenuShown(*program); });
  pressKey(nullptr, VK_ESCAPE);
  waitFor("the system menu to close", kDialogTimeout, [&] { return !systemMenuShown(*program); });
  EXPECT_FALSE(program->hasExited());

  pressKey(mainWindow, VK_SPACE, {VK_MENU});
  waitFor("the system menu", kDialogTimeout, [&] { return systemMenuShown(*program); });
  for (int up = runsUnderWine() ? 2 : 1; up > 0; --up) pressKey(nullptr, VK_UP);
  pressKey(nullptr, VK_RETURN);
  EXPECT_EQ(program->waitForExit(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
