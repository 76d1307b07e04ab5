// Acts on another process's windows as a user would: typing, clicks, keys, rows, dialogs.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string_view>

namespace grimlode::gui_test {

// Replaces an edit's whole text by typing: selects everything, then one WM_CHAR per character,
// so the edit changes and notifies exactly as under the keyboard. Empty text erases.
void typeText(HWND edit, std::string_view utf8);

// A click that returns when its handling has ended. Use postClick for anything that opens
// something modal: a sent click would wait until the modal window closes.
void click(HWND button);
void postClick(HWND button);

// Makes `window` the foreground window, where the keyboard goes; waits until it is.
void bringToForeground(HWND window);
// Presses Tab (or Shift+Tab) on the keyboard while `window` is in the foreground.
void pressTab(HWND window, bool backwards = false);
// Presses `key` on the keyboard, with `modifiers` held, while `window` is in the foreground;
// with no window, wherever the keyboard goes now (an open menu).
void pressKey(HWND window, WORD key, std::initializer_list<WORD> modifiers = {});

// One or two clicks of the mouse's left (or right) button at a point of the screen, as a user
// makes them: the pointer moves there first, and the window under it gets them, whichever
// window is in the foreground.
void clickOnScreen(POINT screenPoint, int clicks, bool rightButton = false);
void doubleClickOnScreen(POINT screenPoint, bool rightButton = false);

// Makes `row` the current row without notifying (as LB_SETCURSEL does).
void selectRow(HWND listBox, int row);
// Clicks a row with the left mouse button, which also gives the list the focus.
void clickRow(HWND listBox, int row);
// Double-clicks a row with the left mouse button: down, up, double click, up at the row.
void doubleClickRow(HWND listBox, int row);
// A right click with the real pointer at the middle of a row, or at a point of a window's client
// area; the pointer stays there, as a user's does, so a menu opened at it has the pointer over
// it. Returns at once: what it opens is modal.
void rightClickRow(HWND listBox, int row);
void rightClickAt(HWND window, POINT clientPoint);
// The screen point at the middle of a row.
POINT rowScreenPoint(HWND listBox, int row);

// In an open menu: types the letter (the one after "&") of an item on the keyboard, which
// chooses it; or presses Esc, which closes the menu.
void chooseMenuItem(HWND menuWindow, wchar_t letter);
void dismissMenu(HWND menuWindow);

// In the folder browser of `process`: selects `folder` and confirms; or cancels.
void chooseFolderInBrowser(HANDLE process, HWND dialog, std::wstring_view folder);
void cancelDialog(HWND dialog);
// Confirms a message box.
void confirmDialog(HWND dialog);

}  // namespace grimlode::gui_test
