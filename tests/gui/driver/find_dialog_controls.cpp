/*
 * Finds the program's dialogs among its top-level windows and drives them with real keyboard
 * input. A dialog counts as the Find dialog by the controls it holds, and other dialogs of the
 * same class count as notice boxes. The waiting functions repeat these lookups until a window
 * turns up. The typing helpers work on the foreground window, so a search test opens the dialog,
 * waits for focus, types, and then compares memo selections.
 */
#include "find_dialog_controls.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include "polling.h"
#include "user_input.h"
#include "wide_text.h"
#include "window_reader.h"

namespace grimlode::gui_test {
namespace {

// Message boxes share the class #32770, so the edit and the "match case" box must both be present.
bool isFindDialog(HWND window) {
  return className(window) == "#32770" && GetDlgItem(window, edt1) != nullptr &&
         GetDlgItem(window, chx2) != nullptr;
}

HWND control(HWND dialog, int id, const char* what) {
  HWND found = GetDlgItem(dialog, id);
  if (found == nullptr) throw DriverError(std::string("the Find dialog has no ") + what);
  return found;
}

// Keyboard input goes to the foreground window, so this throws if the switch has not happened
// within two seconds, rather than let keys land elsewhere.
void bringForward(HWND window) {
  SetForegroundWindow(window);
  if (!pollUntil(milliseconds{2000}, [&] { return GetForegroundWindow() == window; }))
    throw DriverError("the window does not come to the foreground");
}

}  // namespace

HWND findFindDialog(const ProgramUnderTest& program) {
  for (HWND window : program.topLevelWindows()) {
    if (isFindDialog(window)) return window;
  }
  return nullptr;
}

FindDialogControls waitForFindDialog(const ProgramUnderTest& program,
                                     std::chrono::milliseconds timeout) {
  FindDialogControls controls;
  waitFor("the Find dialog", timeout,
          [&] { return (controls.dialog = findFindDialog(program)) != nullptr; });
  controls.what = control(controls.dialog, edt1, "edit");
  controls.wholeWord = control(controls.dialog, chx1, "\"whole word\"");
  controls.matchCase = control(controls.dialog, chx2, "\"match case\"");
  controls.up = control(controls.dialog, rad1, "\"up\"");
  controls.down = control(controls.dialog, rad2, "\"down\"");
  controls.findNext = control(controls.dialog, IDOK, "\"find next\"");
  controls.cancel = control(controls.dialog, IDCANCEL, "\"cancel\"");
  return controls;
}

HWND findNoticeBox(const ProgramUnderTest& program) {
  for (HWND window : program.topLevelWindows()) {
    if (className(window) == "#32770" && !isFindDialog(window)) return window;
  }
  return nullptr;
}

HWND waitForNoticeBox(const ProgramUnderTest& program, std::chrono::milliseconds timeout) {
  HWND box = nullptr;
  waitFor("a notice box", timeout, [&] { return (box = findNoticeBox(program)) != nullptr; });
  return box;
}

MemoSelection memoSelection(HWND memo) {
  // The system carries EM_GETSEL's two numbers across processes.
  MemoSelection selection;
  // The message's return value packs both positions into 16 bits each; the pointers give them in
  // full for long texts.
  sendMessage(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&selection.start),
              reinterpret_cast<LPARAM>(&selection.end));
  return selection;
}

// With text "abcabc", what "bc" and from 2, the match is at 4 and the result is {4, 6}.
MemoSelection occurrence(const std::wstring& text, std::wstring_view what, size_t from) {
  const size_t at = text.find(what, from);
  if (at == std::wstring::npos) return {MAXDWORD, MAXDWORD};
  return {static_cast<DWORD>(at), static_cast<DWORD>(at + what.size())};
}

// Running out of time does not throw: the result then equals `before`, which the caller can check.
MemoSelection selectionAfter(HWND memo, const MemoSelection& before) {
  MemoSelection now;
  pollUntil(kDialogTimeout, [&] { return (now = memoSelection(memo)) != before; });
  return now;
}

// Only the line where the selection starts is checked.
bool selectionInView(HWND memo) {
  const MemoSelection selected = memoSelection(memo);
  const auto line = static_cast<int>(sendMessage(memo, EM_LINEFROMCHAR, selected.start, 0));
  return memoView(memo).shows(line);
}

void waitForFocusOn(const ProgramUnderTest& program, HWND control) {
  waitFor("the focus on " + className(control), kDialogTimeout,
          [&] { return focusedWindow(program.threadId()) == control; });
}

FindDialogControls openFindDialogAndType(const ProgramUnderTest& program, HWND window,
                                         std::wstring_view what) {
  pressKey(window, 'F', {VK_CONTROL});
  const FindDialogControls dialog = waitForFindDialog(program);
  // Keys typed before the edit has the focus would go to another control.
  waitForFocusOn(program, dialog.what);
  typeKeys(dialog.dialog, what);
  waitFor("the typed text in the Find dialog", kDialogTimeout,
          [&] { return windowTextWide(dialog.what) == what; });
  return dialog;
}

void confirmNotFoundNotice(const ProgramUnderTest& program, const std::string& what) {
  const HWND box = waitForNoticeBox(program);
  // These checks do not stop the function, so a box with wrong texts is still closed.
  EXPECT_EQ(windowText(box), kNotFoundCaption);
  EXPECT_EQ(messageBoxText(box), notFoundText(what));
  confirmDialog(box);
  waitFor("the notice to close", kDialogTimeout, [&] { return !IsWindow(box); });
}

void typeKeys(HWND window, std::wstring_view text) {
  bringForward(window);
  // A character outside the basic plane goes as two units, each with its own press and release.
  for (wchar_t unit : text) {
    INPUT keys[2]{};
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      key.ki.wScan = unit;
      key.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
  }
}

}  // namespace grimlode::gui_test
