// A shortcut menu of the program's own, shown at a point and waited for.
#pragma once

#include <windows.h>

#include <string_view>

#include "ui/handles.h"

namespace grimlode::ui {

class Form;

struct MenuTraits {
  static void free(HMENU menu) { DestroyMenu(menu); }
};
using MenuHandle = UniqueHandle<HMENU, MenuTraits>;

// Where a shortcut menu goes, in screen coordinates.
struct MenuPlace {
  POINT point{};
  // Asked for with the mouse: the first item goes under the pointer, so that the second click
  // of a double click chooses it. Else the menu's top left corner goes to the point.
  bool byMouse = false;
};

class PopupMenu {
 public:
  PopupMenu();

  // Appends an item; "&" marks the letter that chooses it, text after a tab is shown aligned
  // at the right (the key that does the same). `id` must not be 0.
  void add(unsigned id, std::string_view text);
  // The item that a double click would choose; the menu shows it in bold. The second click of a
  // double click whose first click opened the menu chooses it, whichever item is under the
  // pointer then.
  void setDefault(unsigned id);

  // Shows the menu at `place` (moved where it would not fit on the screen) and waits until the
  // user chooses an item or dismisses the menu. Messages of every window of the program are
  // handled meanwhile. The chosen id, or 0.
  unsigned choose(const Form& owner, MenuPlace place) const;

 private:
  MenuHandle menu_;
  unsigned defaultId_ = 0;
};

}  // namespace grimlode::ui
