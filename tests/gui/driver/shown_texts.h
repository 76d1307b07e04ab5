// The texts a window of the program shows, measured inside the program with each control's own
// font (see text_probe.h).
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

}  // namespace grimlode::gui_test
