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

}  // namespace grimlode::ui
