#include "ui/popup_menu.h"

#include <windowsx.h>

#include <cstdlib>

#include "platform/win32/utf16.h"
#include "ui/form.h"

namespace grimlode::ui {

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {}

void PopupMenu::add(unsigned id, std::string_view text) {
  if (menu_) AppendMenuW(menu_.get(), MF_STRING, id, toUtf16(text).c_str());
}

void PopupMenu::setDefault(unsigned id) {
  defaultId_ = id;
  if (menu_) SetMenuDefaultItem(menu_.get(), id, FALSE);
}

namespace {

// The last click or key the open menu's loop took. Only the window thread shows menus, and one
// at a time: a nested menu's loop would first end the outer one.
UINT lastMenuInput = 0;

bool isButtonMessage(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK ||
         message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK;
}

// The menu's loop hands each message to the thread's message filters before it handles it.
LRESULT CALLBACK watchMenuInput(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_MENU) {
    const UINT message = reinterpret_cast<const MSG*>(lParam)->message;
    if (isButtonMessage(message) || (message >= WM_KEYFIRST && message <= WM_KEYLAST))
      lastMenuInput = message;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Watches the menu's input while it is shown.
class MenuInputWatch {
 public:
  MenuInputWatch()
      : hook_(SetWindowsHookExW(WH_MSGFILTER, &watchMenuInput, nullptr, GetCurrentThreadId())) {
    lastMenuInput = 0;
  }
  MenuInputWatch(const MenuInputWatch&) = delete;
  MenuInputWatch& operator=(const MenuInputWatch&) = delete;
  ~MenuInputWatch() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  }
  // Whether the menu's loop ended on a click: a key that chose an item does not count, however
  // soon after the click that opened the menu and wherever the pointer then is.
  bool endedOnAClick() const { return hook_ == nullptr || isButtonMessage(lastMenuInput); }

 private:
  HHOOK hook_;
};

// Whether the message that ended the menu's loop came as the second click of a double click
// whose first click opened it: within the double-click time and rectangle of the click at
// `clickPoint`, which came at `clickTime`.
bool cameAsSecondClick(LONG clickTime, POINT clickPoint) {
  const auto since = static_cast<DWORD>(GetMessageTime() - clickTime);
  const DWORD position = GetMessagePos();
  const POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  return since <= GetDoubleClickTime() &&
         std::abs(at.x - clickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
         std::abs(at.y - clickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

}  // namespace

unsigned PopupMenu::choose(const Form& owner, MenuPlace place) const {
  if (!menu_ || !owner.exists()) return 0;
  // The click that asked for the menu (the message being handled).
  const LONG clickTime = GetMessageTime();
  POINT corner = place.point;
  if (place.byMouse) {
    // Past the menu's frame and into its first item.
    const int inset = 4 * GetSystemMetrics(SM_CXEDGE);
    corner.x -= inset;
    corner.y -= inset;
  }
  const MenuInputWatch input;
  // The choice is returned rather than sent as WM_COMMAND, so it is handled right here.
  const BOOL chosen =
      TrackPopupMenuEx(menu_.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       corner.x, corner.y, owner.handle(), nullptr);
  if (chosen <= 0) return 0;
  // The second click of a double click chooses the default item. Near the screen's edge the
  // system moves the menu to fit, and the pointer may then be over another item (the last one,
  // "Hex Edit", at the bottom edge): that click still means the double click.
  if (place.byMouse && defaultId_ != 0 && input.endedOnAClick() &&
      cameAsSecondClick(clickTime, place.point))
    return defaultId_;
  return static_cast<unsigned>(chosen);
}

}  // namespace grimlode::ui
