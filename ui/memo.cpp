#include "ui/memo.h"

#include <commctrl.h>

#include "platform/win32/utf16.h"

namespace grimlode::ui {

void Memo::create(Form& parent, Rect place) {
  createWindow(parent, L"EDIT", ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | WS_TABSTOP,
               WS_EX_CLIENTEDGE, place, "");
  // The default limit of about 30,000 characters would silently drop the end of a long log.
  SendMessageW(handle(), EM_SETLIMITTEXT, 0, 0);
}

void Memo::add(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  append(text);
}

void Memo::append(std::string_view text) {
  if (!exists()) return;
  const int end = GetWindowTextLengthW(handle());
  SendMessageW(handle(), EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(toUtf16(text).c_str()));
}

void Memo::clear() { setWindowText(""); }

void Memo::setText(std::string_view text) { setWindowText(text); }

bool Memo::isEmpty() const { return !exists() || GetWindowTextLengthW(handle()) == 0; }

void Memo::scrollToStart() {
  if (!exists()) return;
  SendMessageW(handle(), EM_SETSEL, 0, 0);
  SendMessageW(handle(), EM_SCROLLCARET, 0, 0);
}

void Memo::scrollToEnd() {
  if (!exists()) return;
  const int end = GetWindowTextLengthW(handle());
  SendMessageW(handle(), EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(handle(), EM_SCROLLCARET, 0, 0);
}

Memo::~Memo() {
  if (subclassed_ && exists()) RemoveWindowSubclass(handle(), &Memo::lockedProc, 0);
}

void Memo::setUserInput(bool on) {
  userInput_ = on;
  if (!exists() || subclassed_) return;
  subclassed_ =
      SetWindowSubclass(handle(), &Memo::lockedProc, 0, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

LRESULT CALLBACK Memo::lockedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR self) {
  auto& memo = *reinterpret_cast<Memo*>(self);
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, &Memo::lockedProc, id);
    memo.subclassed_ = false;
  } else if (!memo.userInput_) {
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    const bool mouseInput =
        (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_SETCURSOR;
    if (mouseInput || message == WM_SETFOCUS) {
      if (message == WM_SETFOCUS) SetFocus(GetParent(window));
      return 0;
    }
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

void Memo::focusedByTab() { SendMessageW(handle(), EM_SETSEL, 0, -1); }

}  // namespace grimlode::ui
