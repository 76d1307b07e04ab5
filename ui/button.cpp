#include "ui/button.h"

#include "ui/events.h"

namespace grimlode::ui {

void Button::create(Form& parent, Rect place, std::string_view caption) {
  createWindow(parent, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, place, caption);
}

void Button::command(WORD code) {
  if (code == BN_CLICKED) deliver(onClick);
}

}  // namespace grimlode::ui
