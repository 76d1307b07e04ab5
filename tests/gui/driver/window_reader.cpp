/*
 * Queries windows of another process. Texts, list rows and edit positions travel as messages
 * through sendMessage, which turns a missing answer into a DriverError, while class, styles,
 * rectangles and focus come from direct Win32 calls. The larger readers are built from the small
 * ones, so their values come from separate requests and the window can change in between.
 */
#include "window_reader.h"

#include "polling.h"
#include "wide_text.h"

namespace grimlode::gui_test {

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    std::chrono::milliseconds timeout) {
  // The wait is what withinBudget grants of the requested timeout. With 0 ms granted the message
  // is not sent at all, and the error says so.
  const std::chrono::milliseconds granted = withinBudget(timeout);
  const std::string what = "message " + std::to_string(message) + " to window " +
                           std::to_string(reinterpret_cast<uintptr_t>(window));
  if (granted.count() == 0) throw DriverError(what + " not sent" + budgetNote(timeout, granted));
  DWORD_PTR result = 0;
  // The check below reads the last error, so a stale code from an earlier call would make a valid
  // answer of 0 look like a failure.
  SetLastError(ERROR_SUCCESS);
  // Wine's SendMessageTimeoutW also returns 0 for some messages whose answer is 0; only an
  // error code says that the message got no answer.
  if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL,
                          static_cast<UINT>(granted.count()), &result) == 0 &&
      (GetLastError() != ERROR_SUCCESS || !IsWindow(window))) {
    throw DriverError(what + " got no answer within " + std::to_string(granted.count()) +
                      " ms (the window is gone or the program hangs)" +
                      budgetNote(timeout, granted));
  }
  return static_cast<LRESULT>(result);
}

std::wstring windowTextWide(HWND window) {
  // Long texts (a 10 MB line) take a while to copy across processes.
  const std::chrono::milliseconds timeout{30000};
  const auto length = static_cast<size_t>(sendMessage(window, WM_GETTEXTLENGTH, 0, 0, timeout));
  // Room to spare: a text that grows between the two messages (a count gaining a digit in
  // the status bar) is read whole, not cut at the length it had before.
  std::wstring text(length + 1 + 256, L'\0');
  // The system copies WM_GETTEXT text across processes, so a local buffer works. The size passed
  // includes the terminator but the answer does not, so the resize drops both the null and the
  // spare room.
  const auto copied = static_cast<size_t>(
      sendMessage(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), timeout));
  text.resize(copied);
  return text;
}

std::string windowText(HWND window) { return toUtf8(windowTextWide(window)); }

std::string className(HWND window) {
  wchar_t name[256] = {};
  // A failed call gives 0, which ends as an empty name rather than an exception.
  const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return toUtf8(std::wstring_view(name, static_cast<size_t>(length > 0 ? length : 0)));
}

DWORD styleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }

DWORD exStyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)); }

RECT outerRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT rectInParentClient(HWND child) {
  RECT rect = outerRect(child);
  // The RECT is passed as two points, its top left and bottom right corners.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

MemoView memoView(HWND memo) {
  MemoView view;
  view.firstVisible = static_cast<int>(sendMessage(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
  view.lineCount = static_cast<int>(sendMessage(memo, EM_GETLINECOUNT, 0, 0));
  // The line height from the places of the first characters of two lines in view.
  const auto topOf = [&](int line) {
    // EM_LINEINDEX turns a line into the index of its first character, and EM_POSFROMCHAR answers
    // with y in the high word. The cast to short keeps the sign of a line scrolled above the top.
    const LRESULT index = sendMessage(memo, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    return static_cast<short>(HIWORD(sendMessage(memo, EM_POSFROMCHAR, index, 0)));
  };
  const int line = view.firstVisible + 1 < view.lineCount ? view.firstVisible : 0;
  const int lineHeight = view.lineCount > 1 ? topOf(line + 1) - topOf(line) : 0;
  RECT client{};
  GetClientRect(memo, &client);
  // Counts whole lines only: tops at 1 and 17 give a height of 16, and a client height of 100 then
  // holds 6. Without a usable height the view counts as one line.
  view.visibleLines = lineHeight > 0 ? heightOf(client) / lineHeight : 1;
  return view;
}

int widthOf(const RECT& rect) { return rect.right - rect.left; }
int heightOf(const RECT& rect) { return rect.bottom - rect.top; }

ControlInfo describeControl(HWND control) {
  return ControlInfo{
      control,          className(control), rectInParentClient(control), windowText(control),
      styleOf(control), exStyleOf(control)};
}

std::vector<ControlInfo> childControls(HWND parent) {
  std::vector<ControlInfo> controls;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    controls.push_back(describeControl(child));
  }
  return controls;
}

HWND focusedWindow(DWORD threadId) {
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless cbSize is set beforehand.
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(threadId, &info)) return nullptr;
  return info.hwndFocus;
}

int listBoxCount(HWND listBox) { return static_cast<int>(sendMessage(listBox, LB_GETCOUNT, 0, 0)); }

std::string listBoxRow(HWND listBox, int row) {
  const auto index = static_cast<WPARAM>(row);
  const auto length = sendMessage(listBox, LB_GETTEXTLEN, index, 0);
  // LB_GETTEXT takes no buffer size, so the length must be known first. LB_ERR is -1 and would
  // size the buffer at 0, hence the check before it is used.
  if (length == LB_ERR) throw DriverError("list box has no row " + std::to_string(row));
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const auto copied =
      sendMessage(listBox, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(copied));
  return toUtf8(text);
}

std::vector<std::string> listBoxRows(HWND listBox) {
  std::vector<std::string> rows;
  // The count is taken once; if rows vanish during the loop, listBoxRow throws.
  const int count = listBoxCount(listBox);
  for (int row = 0; row < count; ++row) rows.push_back(listBoxRow(listBox, row));
  return rows;
}

// Gives -1 (LB_ERR) when no row is selected.
int listBoxCurrentRow(HWND listBox) {
  return static_cast<int>(sendMessage(listBox, LB_GETCURSEL, 0, 0));
}

}  // namespace grimlode::gui_test
