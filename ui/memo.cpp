#include "ui/memo.h"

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

void Memo::focusedByTab() { SendMessageW(handle(), EM_SETSEL, 0, -1); }

}  // namespace grimlode::ui
