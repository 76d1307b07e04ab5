#include "user_input.h"

#include <commctrl.h>
#include <shlobj.h>
#include <windowsx.h>

#include <iterator>
#include <string>

#include "polling.h"
#include "remote_memory.h"
#include "wide_text.h"
#include "window_reader.h"

namespace grimlode::gui_test {
namespace {

void sendKey(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  // The keys of the block beside the letters, as a real keyboard sends them (not the keypad's).
  if (key == VK_HOME || key == VK_END || key == VK_PRIOR || key == VK_NEXT || key == VK_LEFT ||
      key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_INSERT || key == VK_DELETE)
    input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  SendInput(1, &input, sizeof(input));
}

}  // namespace

void typeText(HWND edit, std::string_view utf8) {
  // Selects the old text, so that the first character typed replaces it.
  sendMessage(edit, EM_SETSEL, 0, -1);
  const std::wstring text = toWide(utf8);
  if (text.empty()) {
    // With nothing to type, a backspace deletes the selected text.
    sendMessage(edit, WM_CHAR, VK_BACK, 1);
    return;
  }
  for (wchar_t character : text) sendMessage(edit, WM_CHAR, character, 1);
}

void click(HWND button) { sendMessage(button, BM_CLICK, 0, 0); }

// Only queues the click and returns at once, so a dialog opened by the button does not hold up the
// caller.
void postClick(HWND button) {
  if (!PostMessageW(button, BM_CLICK, 0, 0)) throw DriverError("cannot post a click");
}

void pressTab(HWND window, bool backwards) {
  if (backwards) {
    pressKey(window, VK_TAB, {VK_SHIFT});
  } else {
    pressKey(window, VK_TAB);
  }
}

void bringToForeground(HWND window) {
  SetForegroundWindow(window);
  if (!pollUntil(milliseconds{2000}, [&] { return GetForegroundWindow() == window; })) {
    throw DriverError("the window does not come to the foreground");
  }
}

void pressKey(HWND window, WORD key, std::initializer_list<WORD> modifiers) {
  if (window != nullptr) bringToForeground(window);
  for (WORD modifier : modifiers) sendKey(modifier, false);
  sendKey(key, false);
  sendKey(key, true);
  for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier) {
    sendKey(*modifier, true);
  }
}

void clickOnScreen(POINT screenPoint, int clicks, bool rightButton) {
  // The buttons act where the system has the pointer: under Wine a move takes effect a moment
  // after SetCursorPos returns, so the clicks wait until it has.
  if (!SetCursorPos(screenPoint.x, screenPoint.y)) throw DriverError("cannot move the pointer");
  waitFor("the pointer at the point", milliseconds{2000}, [&] {
    POINT at{};
    return GetCursorPos(&at) && at.x == screenPoint.x && at.y == screenPoint.y;
  });
  const DWORD down = rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  // A move on the spot first: the window under the pointer is the one the move finds.
  INPUT inputs[5]{};
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE;
  const UINT count = 1 + 2 * static_cast<UINT>(clicks);
  if (clicks < 1 || count > std::size(inputs)) throw DriverError("one or two clicks only");
  for (UINT i = 1; i < count; ++i) {
    inputs[i].type = INPUT_MOUSE;
    inputs[i].mi.dwFlags = i % 2 == 1 ? down : up;
  }
  if (SendInput(count, inputs, sizeof(INPUT)) != count) throw DriverError("cannot send the clicks");
}

void doubleClickOnScreen(POINT screenPoint, bool rightButton) {
  clickOnScreen(screenPoint, 2, rightButton);
}

void selectRow(HWND listBox, int row) {
  // Row -1 clears the selection, and the list box answers LB_ERR even then, so only rows from 0 up
  // count as failures. A selection set by this message sends the parent no change notification;
  // clickRow goes through mouse messages instead.
  if (sendMessage(listBox, LB_SETCURSEL, static_cast<WPARAM>(row), 0) == LB_ERR && row >= 0) {
    throw DriverError("list box has no row " + std::to_string(row));
  }
}

namespace {
// The middle of a row, in the list's client coordinates.
LPARAM rowPoint(HWND listBox, int row) {
  RECT item{};
  if (sendMessage(listBox, LB_GETITEMRECT, static_cast<WPARAM>(row),
                  reinterpret_cast<LPARAM>(&item)) == LB_ERR) {
    throw DriverError("list box has no row " + std::to_string(row));
  }
  return MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
}

// Where the pointer clicks a row: the list's window is brought to the foreground (as the user
// looks at the window they click), unless a modal window disables it, and a row out of view is
// scrolled to the top, as the user scrolls to what they click.
POINT shownRowScreenPoint(HWND listBox, int row) {
  const HWND window = GetAncestor(listBox, GA_ROOT);
  if (IsWindowEnabled(window) && GetForegroundWindow() != window) bringToForeground(window);
  RECT item{};
  RECT client{};
  GetClientRect(listBox, &client);
  if (sendMessage(listBox, LB_GETITEMRECT, static_cast<WPARAM>(row),
                  reinterpret_cast<LPARAM>(&item)) != LB_ERR &&
      (item.top < client.top || item.bottom > client.bottom)) {
    sendMessage(listBox, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
  }
  return rowScreenPoint(listBox, row);
}
}  // namespace

// Posted rather than real input: under Wine a real double click on a row made just after the
// information window hid (its place lies over the rows) now and then opened nothing.
void clickRow(HWND listBox, int row) {
  const LPARAM point = rowPoint(listBox, row);
  PostMessageW(listBox, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(listBox, WM_LBUTTONUP, 0, point);
  waitFor("the click on row " + std::to_string(row), milliseconds{2000},
          [&] { return sendMessage(listBox, LB_GETCURSEL, 0, 0) == row; });
}

// Down, up, double click, up is the order Windows itself produces. Nothing is waited for here, so
// the caller has to wait for the effect.
void doubleClickRow(HWND listBox, int row) {
  const LPARAM point = rowPoint(listBox, row);
  PostMessageW(listBox, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(listBox, WM_LBUTTONUP, 0, point);
  PostMessageW(listBox, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
  PostMessageW(listBox, WM_LBUTTONUP, 0, point);
}

void rightClickAt(HWND window, POINT clientPoint) {
  POINT screen = clientPoint;
  ClientToScreen(window, &screen);
  clickOnScreen(screen, 1, true);
}

void rightClickRow(HWND listBox, int row) {
  clickOnScreen(shownRowScreenPoint(listBox, row), 1, true);
}

POINT rowScreenPoint(HWND listBox, int row) {
  const LPARAM point = rowPoint(listBox, row);
  POINT screen{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  ClientToScreen(listBox, &screen);
  return screen;
}

// Typed on the keyboard: an open menu's loop takes the keyboard of the program's thread, which
// has the foreground while its menu is open.
void chooseMenuItem(HWND menuWindow, wchar_t letter) {
  if (!IsWindow(menuWindow)) throw DriverError("the menu is not open");
  INPUT inputs[2]{};
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wScan = letter;
    inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
  }
  if (SendInput(2, inputs, sizeof(INPUT)) != 2) throw DriverError("cannot type the letter");
}

void dismissMenu(HWND menuWindow) {
  if (!IsWindow(menuWindow)) throw DriverError("the menu is not open");
  pressKey(nullptr, VK_ESCAPE);
}

void chooseFolderInBrowser(HANDLE process, HWND dialog, std::wstring_view folder) {
  HWND tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
  if (tree == nullptr) throw DriverError("the folder browser has no folder tree");
  const auto selectedItem = [&] { return sendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0); };
  waitFor("the folder tree", milliseconds{5000},
          [&] { return sendMessage(tree, TVM_GETCOUNT, 0, 0) > 0; });
  // A move away from this item is the only sign of success below, so the folder asked for must not
  // be the one already selected.
  const LRESULT before = selectedItem();

  const std::wstring path(folder);
  // Bytes, with the terminating null: a path of 4 characters takes (4 + 1) * 2 = 10.
  const size_t bytes = (path.size() + 1) * sizeof(wchar_t);
  // The system does not carry over the string behind this message's pointer, so the path must lie
  // in the program's own memory. It stays allocated until this function returns.
  RemoteMemory remote(process, bytes);
  remote.write(path.c_str(), bytes);
  // The browser goes on filling its tree after it shows, and a selection made meanwhile can be
  // lost: ask again until the selected item moves.
  waitFor("the folder browser to select the folder", milliseconds{5000}, [&] {
    // TRUE says that the parameter points at a path and not at an item id list.
    sendMessage(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote.address()));
    return pollUntil(milliseconds{200}, [&] { return selectedItem() != before; });
  });
  HWND ok = GetDlgItem(dialog, IDOK);
  if (ok == nullptr) throw DriverError("the folder browser has no OK button");
  click(ok);
}

void cancelDialog(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel == nullptr) throw DriverError("the dialog has no Cancel button");
  // Posted, so the call does not wait while the dialog closes and the program goes on.
  postClick(cancel);
}

void confirmDialog(HWND dialog) {
  HWND ok = GetDlgItem(dialog, IDOK);
  if (ok == nullptr) throw DriverError("the dialog has no OK button");
  postClick(ok);
}

}  // namespace grimlode::gui_test
