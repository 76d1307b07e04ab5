#include "ui/memo.h"

#include "platform/win32/utf16.h"
#include "ui/common_controls.h"
#include "ui/handles.h"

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

void Memo::clear() { setText(""); }

void Memo::setText(std::string_view text) { setWindowText(text); }

bool Memo::isEmpty() const { return length() == 0; }

std::size_t Memo::length() const {
  return exists() ? static_cast<std::size_t>(GetWindowTextLengthW(handle())) : 0;
}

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

Memo::View Memo::view() const {
  View shown;
  if (!exists()) return shown;
  shown.firstVisibleLine = static_cast<int>(SendMessageW(handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
  SendMessageW(handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&shown.selectionStart),
               reinterpret_cast<LPARAM>(&shown.selectionEnd));
  return shown;
}

void Memo::selectAll() {
  if (exists()) SendMessageW(handle(), EM_SETSEL, 0, -1);
}

TextRange Memo::selection() const {
  const View shown = view();
  return {shown.selectionStart, shown.selectionEnd};
}

void Memo::select(TextRange range) {
  if (!exists()) return;
  SendMessageW(handle(), EM_SETSEL, range.start, static_cast<LPARAM>(range.end));
  SendMessageW(handle(), EM_SCROLLCARET, 0, 0);
}

void Memo::withText(const std::function<void(const SearchedText& text)>& use) const {
  if (!exists()) return;
  // A multi-line edit's buffer: its UTF-16 text ended by a zero, readable while locked and while
  // the edit takes no message.
  const auto buffer = reinterpret_cast<HLOCAL>(SendMessageW(handle(), EM_GETHANDLE, 0, 0));
  const auto length = static_cast<std::size_t>(GetWindowTextLengthW(handle()));
  const void* units = buffer != nullptr ? LocalLock(buffer) : nullptr;
  if (units == nullptr) {
    use(WholeText({}));
    return;
  }
  struct Unlock {
    HLOCAL buffer;
    ~Unlock() { LocalUnlock(buffer); }
  } unlock{buffer};
  use(WholeText({static_cast<const char16_t*>(units), length}));
}

Memo::~Memo() {
  if (subclassed_ && exists()) removeWindowSubclass(handle(), &Memo::lockedProc, 0);
}

void Memo::setUserInput(bool on) {
  userInput_ = on;
  if (!exists() || subclassed_) return;
  subclassed_ =
      setWindowSubclass(handle(), &Memo::lockedProc, 0, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
}

LRESULT CALLBACK Memo::lockedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR self) {
  auto& memo = *reinterpret_cast<Memo*>(self);
  if (message == WM_NCDESTROY) {
    removeWindowSubclass(window, &Memo::lockedProc, id);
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
  return defSubclassProc(window, message, wParam, lParam);
}

void Memo::focusedByTab() { SendMessageW(handle(), EM_SETSEL, 0, -1); }

}  // namespace grimlode::ui
