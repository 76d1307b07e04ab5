#include "ui/check_box.h"

#include "ui/events.h"

namespace grimlode::ui {

void CheckBox::create(Form& parent, Rect place, std::string_view caption) {
  createWindow(parent, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, place, caption);
}

bool CheckBox::checked() const {
  return exists() && SendMessageW(handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::setChecked(bool checked) {
  if (exists()) SendMessageW(handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::command(WORD code) {
  if (code == BN_CLICKED) deliver(onClick);
}

bool CheckBox::textFits(HDC dc, int dpi) const {
  // The caption starts after the box (13 pixels at 96 DPI) and half a digit's width, and the
  // focus frame takes a pixel beyond it.
  int digitWidth = 0;
  GetCharWidth32W(dc, L'0', L'0', &digitWidth);
  const Rect place = scaleToDpi(layoutPlace(), dpi);
  const SIZE extent = textExtent(dc);
  return extent.cx <= place.width - scaleToDpi(13, dpi) - digitWidth / 2 - 1 &&
         extent.cy <= place.height;
}

}  // namespace grimlode::ui
