// The texts a window of the program shows, measured inside the program with each control's own
// font, and the items of a menu it shows (see text_probe.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "program_under_test.h"

namespace grimlode::gui_test {

struct ShownText {
  HWND control = nullptr;
  SIZE extent{};  // one line of its text in its font
  int cellHeight = 0;
  int digitWidth = 0;
  int charset = 0;
  std::string face;
};

// Every direct child of `window`, in z order.
std::vector<ShownText> measureShownTexts(const ProgramUnderTest& program, HWND window);
// The one of `control`; raises DriverError when it is not among them.
const ShownText& shownTextOf(const std::vector<ShownText>& texts, HWND control);

struct ShownMenuItem {
  std::string text;  // as given to the menu: "&" before the chosen letter, a tab before a key
  unsigned id = 0;
  bool isDefault = false;  // shown in bold
  bool enabled = true;
  bool highlighted = false;
};

// The items of the menu that a menu window (class "#32768") of the program shows.
std::vector<ShownMenuItem> readShownMenu(const ProgramUnderTest& program, HWND menuWindow);

}  // namespace grimlode::gui_test
