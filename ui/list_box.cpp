#include "ui/list_box.h"

#include <commctrl.h>

#include "platform/win32/utf16.h"
#include "ui/application.h"
#include "ui/events.h"
#include "ui/form.h"

namespace grimlode::ui {
namespace {
// The character Ctrl+C types.
constexpr WPARAM kCtrlC = 0x03;
}  // namespace

ListBox::~ListBox() {
  if (originalProc_ && exists()) {
    SetWindowLongPtrW(handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(originalProc_));
    SetWindowLongPtrW(handle(), GWLP_USERDATA, 0);
  }
}

void ListBox::create(Form& parent, Rect place) {
  createWindow(parent, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
               WS_EX_CLIENTEDGE, place, "");
  // The list box itself reports only the left button's double click; watch all three. A plain
  // window-procedure subclass: the common controls' subclassing looks the object up in a window
  // property on every message, which under Wine is a round trip to the wineserver (adding
  // 100,000 rows took seconds instead of milliseconds).
  SetWindowLongPtrW(handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  originalProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListBox::windowProc)));
}

void ListBox::add(std::string_view row) {
  if (exists())
    SendMessageW(handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toUtf16(row).c_str()));
}

void ListBox::clear() {
  if (exists()) SendMessageW(handle(), LB_RESETCONTENT, 0, 0);
}

int ListBox::count() const {
  return exists() ? static_cast<int>(SendMessageW(handle(), LB_GETCOUNT, 0, 0)) : 0;
}

int ListBox::currentRow() const {
  if (!exists()) return -1;
  const LRESULT row = SendMessageW(handle(), LB_GETCURSEL, 0, 0);
  return row == LB_ERR ? -1 : static_cast<int>(row);
}

void ListBox::setCurrentRow(int row) {
  if (exists()) SendMessageW(handle(), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

std::string ListBox::row(int index) const {
  if (!exists()) return {};
  const LRESULT length = SendMessageW(handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return {};
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(handle(), LB_GETTEXT, static_cast<WPARAM>(index),
                                      reinterpret_cast<LPARAM>(buffer.data()));
  buffer.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
  return toUtf8(buffer);
}

void ListBox::setRedraw(bool on) {
  if (!exists()) return;
  SendMessageW(handle(), WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on) InvalidateRect(handle(), nullptr, TRUE);
}

void ListBox::setHorizontalExtent(int pixels) {
  horizontalExtent_ = pixels;
  if (!exists()) return;
  const int scaled = scaleToDpi(pixels, parent()->dpi());
  SendMessageW(handle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(scaled), 0);
}

void ListBox::layoutForDpi(int dpi) {
  Control::layoutForDpi(dpi);
  setHorizontalExtent(horizontalExtent_);
}

LRESULT CALLBACK ListBox::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ListBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  const WNDPROC original = self->originalProc_;
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    // The first press only: the keyboard's auto-repeat sets bit 30 (the key was down already).
    if ((lParam & (LPARAM{1} << 30)) == 0 && self->onEnterKey) {
      keyPressActed(VK_RETURN);
      deliver(self->onEnterKey);
    }
    return 0;
  }
  if (message == WM_KEYDOWN && wParam == 'C' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
    deliver(self->onCopyKey);
    return 0;
  }
  // The characters of Enter and Ctrl+C would start the list's search by first letter.
  if (message == WM_CHAR && (wParam == L'\r' || wParam == kCtrlC)) return 0;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->originalProc_ = nullptr;
    return CallWindowProcW(original, window, message, wParam, lParam);
  }
  const LRESULT result = CallWindowProcW(original, window, message, wParam, lParam);
  if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK) {
    deliver(self->onDoubleClick);
  }
  return result;
}

}  // namespace grimlode::ui
