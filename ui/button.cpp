#include "ui/button.h"

#include "ui/events.h"

namespace grimlode::ui {

void Button::create(Form& parent, Rect place, std::string_view caption) {
  createWindow(parent, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, place, caption);
}

void Button::command(WORD code) {
  if (code == BN_CLICKED) deliver(onClick);
}

bool Button::textFits(HDC dc, int dpi) const {
  // The raised edge takes two pixels a side; one more keeps the letters off it.
  const int margin = scaleToDpi(3, dpi);
  const Rect place = scaleToDpi(layoutPlace(), dpi);
  const SIZE extent = textExtent(dc);
  return extent.cx <= place.width - 2 * margin && extent.cy <= place.height - 2 * margin;
}

}  // namespace grimlode::ui
