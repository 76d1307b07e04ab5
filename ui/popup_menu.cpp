#include "ui/popup_menu.h"

#include "platform/win32/utf16.h"
#include "ui/form.h"

namespace grimlode::ui {

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {}

void PopupMenu::add(unsigned id, std::string_view text) {
  if (menu_) AppendMenuW(menu_.get(), MF_STRING, id, toUtf16(text).c_str());
}

void PopupMenu::setDefault(unsigned id) {
  if (menu_) SetMenuDefaultItem(menu_.get(), id, FALSE);
}

unsigned PopupMenu::choose(const Form& owner, MenuPlace place) const {
  if (!menu_ || !owner.exists()) return 0;
  POINT corner = place.point;
  if (place.byMouse) {
    // Past the menu's frame and into its first item.
    const int inset = 4 * GetSystemMetrics(SM_CXEDGE);
    corner.x -= inset;
    corner.y -= inset;
  }
  // The choice is returned rather than sent as WM_COMMAND, so it is handled right here.
  const BOOL chosen =
      TrackPopupMenuEx(menu_.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       corner.x, corner.y, owner.handle(), nullptr);
  return chosen > 0 ? static_cast<unsigned>(chosen) : 0;
}

}  // namespace grimlode::ui
