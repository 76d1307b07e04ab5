// The log as a user edits it: keys, the clipboard and the context menu act on it as they act on
// a multi-line edit, and the menu holds the system's edit items.
#include <gtest/gtest.h>

#include <string>

#include "driver/clipboard.h"
#include "driver/find_dialog_controls.h"
#include "driver/gui_test_fixture.h"
#include "driver/polling.h"
#include "driver/user_input.h"
#include "driver/wide_text.h"
#include "driver/window_reader.h"

namespace grimlode::gui_test {
namespace {

// The letter after "&" in the item `command` of the system's edit menu, as this process's
// user32 gives it in the same language; 0 when there is none.
wchar_t editMenuLetter(UINT command) {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  HMENU menu = LoadMenuW(user32, L"EDITMENU");
  if (menu == nullptr) menu = LoadMenuW(user32, MAKEINTRESOURCEW(1));
  if (menu == nullptr) return 0;
  wchar_t text[128] = {};
  GetMenuStringW(GetSubMenu(menu, 0), command, text, 128, MF_BYCOMMAND);
  DestroyMenu(menu);
  const std::wstring item(text);
  const size_t mark = item.find(L'&');
  return mark != std::wstring::npos && mark + 1 < item.size() ? item[mark + 1] : 0;
}

class LogViewTest : public GrimlodeTest {
 protected:
  // A click in the log gives it the focus; keys then go there.
  void focusTheLog() {
    PostMessageW(controls.logMemo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    PostMessageW(controls.logMemo, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    waitFor("the focus in the log", kDialogTimeout,
            [&] { return focusedWindow(program->threadId()) == controls.logMemo; });
  }
  std::wstring log() const { return windowTextWide(controls.logMemo); }
  void waitForLog(const std::wstring& expected) const {
    std::wstring shown;
    waitFor("the log to read \"" + toUtf8(expected) + "\"", kDialogTimeout,
            [&] { return (shown = log()) == expected; });
  }
  void chooseFromTheLogsMenu(UINT command) {
    const wchar_t letter = editMenuLetter(command);
    ASSERT_NE(letter, 0) << "the system's edit menu has no item " << command;
    rightClickAt(controls.logMemo, {30, 30});
    chooseMenuItem(program->waitForMenu(), letter);
    program->waitForNoMenu();
  }
};

TEST_F(LogViewTest, KeysEditTheTextAndMoveTheCaretAsInAnEdit) {
  startMainWindow();
  focusTheLog();
  for (const wchar_t* line : {L"первая строка", L"\r", L"вторая"}) {
    for (const wchar_t* c = line; *c != 0; ++c) sendMessage(controls.logMemo, WM_CHAR, *c, 1);
  }
  waitForLog(L"первая строка\r\nвторая");
  pressKey(mainWindow, VK_BACK);
  waitForLog(L"первая строка\r\nвтора");
  // Ctrl+Home, Delete; End, then Backspace over the line end joins the lines.
  pressKey(mainWindow, VK_HOME, {VK_CONTROL});
  pressKey(mainWindow, VK_DELETE);
  waitForLog(L"ервая строка\r\nвтора");
  pressKey(mainWindow, VK_DOWN);
  pressKey(mainWindow, VK_HOME);
  pressKey(mainWindow, VK_BACK);
  waitForLog(L"ервая строкавтора");
  pressKey(mainWindow, VK_RETURN);
  waitForLog(L"ервая строка\r\nвтора");
  // Shift with the caret keys selects; Shift+Ctrl+End to the end.
  pressKey(mainWindow, VK_HOME, {VK_CONTROL});
  pressKey(mainWindow, VK_RIGHT, {VK_SHIFT});
  pressKey(mainWindow, VK_RIGHT, {VK_SHIFT});
  waitFor("two characters selected", kDialogTimeout, [&] {
    return memoSelection(controls.logMemo) == MemoSelection{0, 2};
  });
  pressKey(mainWindow, VK_END, {VK_SHIFT, VK_CONTROL});
  const auto all = static_cast<DWORD>(log().size());
  waitFor("the rest selected", kDialogTimeout, [&] {
    return memoSelection(controls.logMemo) == MemoSelection{0, all};
  });
  // Typing replaces the selection.
  sendMessage(controls.logMemo, WM_CHAR, L'я', 1);
  waitForLog(L"я");
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(LogViewTest, ClipboardKeysCopyCutAndPaste) {
  startMainWindow();
  focusTheLog();
  typeText(controls.logMemo, "строка журнала");
  pressKey(mainWindow, VK_HOME, {VK_CONTROL});
  pressKey(mainWindow, VK_END, {VK_SHIFT});
  pressKey(mainWindow, 'C', {VK_CONTROL});
  waitFor("the copy", kDialogTimeout, [&] { return clipboardText() == L"строка журнала"; });
  EXPECT_EQ(log(), L"строка журнала") << "a copy leaves the text";
  pressKey(mainWindow, 'X', {VK_CONTROL});
  waitForLog(L"");
  setClipboardText(L"раз\r\nдва");
  pressKey(mainWindow, 'V', {VK_CONTROL});
  waitForLog(L"раз\r\nдва");
  pressKey(mainWindow, 'V', {VK_CONTROL});
  waitForLog(L"раз\r\nдвараз\r\nдва");
  pressKey(mainWindow, 'Z', {VK_CONTROL});
  waitForLog(L"раз\r\nдва");
  EXPECT_EQ(sendMessage(controls.logMemo, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(LogViewTest, ContextMenuHasTheEditsItemsAndTheyAct) {
  startMainWindow();
  focusTheLog();
  typeText(controls.logMemo, "из меню");
  chooseFromTheLogsMenu(EM_SETSEL);  // "Select All"
  waitFor("all selected", kDialogTimeout, [&] {
    return memoSelection(controls.logMemo) == MemoSelection{0, 7};
  });
  setClipboardText(L"");
  chooseFromTheLogsMenu(WM_COPY);
  waitFor("the copy", kDialogTimeout, [&] { return clipboardText() == L"из меню"; });
  chooseFromTheLogsMenu(WM_CLEAR);  // "Delete"
  waitForLog(L"");
  chooseFromTheLogsMenu(WM_PASTE);
  waitForLog(L"из меню");
  chooseFromTheLogsMenu(EM_UNDO);
  waitForLog(L"");
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
