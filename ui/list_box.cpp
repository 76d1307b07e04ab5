#include "ui/list_box.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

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

void ListBox::makeRoomFor(std::size_t more) {
  if (!exists() || more == 0) return;
  const auto held = static_cast<std::size_t>(count());
  if (held + more <= room_) return;
  const std::size_t grown = std::max(more, held / 4);
  // The bytes are the strings' room, which real Windows also makes ahead: a row's name is a
  // few dozen characters.
  constexpr std::size_t kBytesPerRow = 64;
  if (SendMessageW(handle(), LB_INITSTORAGE, grown, grown * kBytesPerRow) != LB_ERRSPACE)
    room_ = held + grown;
}

void ListBox::clear() {
  room_ = 0;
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

int ListBox::rowAt(POINT clientPoint) const {
  // Rows have one height. (LB_ITEMFROMPOINT gives the nearest row, even below the last one, and
  // only in 16 bits.)
  const auto height = static_cast<int>(SendMessageW(handle(), LB_GETITEMHEIGHT, 0, 0));
  if (height <= 0 || clientPoint.y < 0) return -1;
  const auto top = static_cast<int>(SendMessageW(handle(), LB_GETTOPINDEX, 0, 0));
  const int row = top + clientPoint.y / height;
  if (row >= count()) return -1;
  RECT item{};
  if (SendMessageW(handle(), LB_GETITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
      !PtInRect(&item, clientPoint))
    return -1;
  return row;
}

void ListBox::contextMenuAsked(const POINT* screenPoint) {
  // Under a modal window the form is disabled: a click that still arrives (posted by another
  // program) opens nothing on it.
  if (!IsWindowEnabled(GetAncestor(handle(), GA_ROOT))) return;
  MenuPlace place;
  POINT& at = place.point;
  if (screenPoint != nullptr) {
    place.byMouse = true;
    at = *screenPoint;
    POINT client = at;
    ScreenToClient(handle(), &client);
    const int row = rowAt(client);
    if (row < 0) return;
    if (row != currentRow()) setCurrentRow(row);
  } else {
    const int row = currentRow();
    if (row < 0) return;
    RECT item{};
    SendMessageW(handle(), LB_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    // Below the row, kept inside the list when the row is scrolled out of view.
    RECT client{};
    GetClientRect(handle(), &client);
    at = {std::clamp(item.left, client.left, client.right),
          std::clamp(item.bottom, client.top, client.bottom)};
    ClientToScreen(handle(), &at);
  }
  deliver(onContextMenu, place);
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
  if (message == WM_RBUTTONDOWN) {
    // A right click on a row makes it the current row, as a left click does.
    const int row = self->rowAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (row >= 0) {
      self->setCurrentRow(row);
      SetFocus(window);
    }
  }
  // Shift+F10 asks for the shortcut menu (below); released, F10 would open the system menu
  // under Wine.
  if ((message == WM_SYSKEYUP || message == WM_KEYUP) && wParam == VK_F10 &&
      (GetKeyState(VK_SHIFT) & 0x8000) != 0)
    return 0;
  // The system asks for the shortcut menu after a right click, and for Shift+F10 and the menu
  // key, -1 in both coordinates of the point then (the high half of a 64-bit lParam may be
  // anything).
  if (message == WM_CONTEXTMENU) {
    if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1) {
      self->contextMenuAsked(nullptr);
      return 0;
    }
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    POINT client = at;
    ScreenToClient(window, &client);
    RECT area{};
    GetClientRect(window, &area);
    // The scroll bar keeps the system's own menu.
    if (PtInRect(&area, client)) {
      self->contextMenuAsked(&at);
      return 0;
    }
  }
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
