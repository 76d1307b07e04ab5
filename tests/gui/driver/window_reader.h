// Reads what a window of another process shows: text, class, place, styles, children, focus.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace grimlode::gui_test {

// Sends a message with a deadline, so a hung program fails the test instead of blocking it.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds{5000});

// WM_GETTEXT, as UTF-8.
std::string windowText(HWND window);
std::wstring windowTextWide(HWND window);
std::string className(HWND window);
DWORD styleOf(HWND window);
DWORD exStyleOf(HWND window);

// Screen rectangle of the whole window, frame included.
RECT outerRect(HWND window);
// Rectangle of a child window in its parent's client coordinates.
RECT rectInParentClient(HWND child);
int widthOf(const RECT& rect);
int heightOf(const RECT& rect);

struct ControlInfo {
  HWND handle = nullptr;
  std::string className;
  RECT rect{};  // in the parent's client coordinates
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
};

ControlInfo describeControl(HWND control);
// The direct children of `parent`, in z order.
std::vector<ControlInfo> childControls(HWND parent);

// The window that has the keyboard focus in the given GUI thread, or null.
HWND focusedWindow(DWORD threadId);

// What a multi-line edit shows: its first visible line, its line count and how many lines fit
// in it (wrapped lines count as the edit counts them).
struct MemoView {
  int firstVisible = 0;
  int lineCount = 0;
  int visibleLines = 0;
  // Whether line `index` is in view.
  bool shows(int index) const {
    return index >= firstVisible && index < firstVisible + visibleLines;
  }
};
MemoView memoView(HWND memo);

// List box rows and the current row.
int listBoxCount(HWND listBox);
std::string listBoxRow(HWND listBox, int row);
std::vector<std::string> listBoxRows(HWND listBox);
int listBoxCurrentRow(HWND listBox);

}  // namespace grimlode::gui_test
