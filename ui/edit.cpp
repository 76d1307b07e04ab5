#include "ui/edit.h"

#include "ui/events.h"

namespace grimlode::ui {

void Edit::create(Form& parent, Rect place, std::string_view text) {
  settingText_ = true;  // the initial text is no change
  createWindow(parent, L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, place,
               text);
  settingText_ = false;
}

void Edit::setText(std::string_view text) {
  // The system may or may not report a set text as a change; report it exactly once.
  settingText_ = true;
  setWindowText(text);
  settingText_ = false;
  if (onChange && eventDeliveryOn()) onChange(this->text());
}

void Edit::command(WORD code) {
  if (code == EN_CHANGE && !settingText_ && onChange && eventDeliveryOn()) onChange(text());
}

void Edit::focusedByTab() { SendMessageW(handle(), EM_SETSEL, 0, -1); }

}  // namespace grimlode::ui
