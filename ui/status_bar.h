// The form's status bar: created by its first text at the bottom edge; the form grows by the
// bar's height so that its client area keeps its size.
#pragma once

#include "ui/control.h"

namespace grimlode::ui {

class StatusBar : public Control {
 public:
  // The form the bar will belong to; no window yet.
  void attach(Form& parent) { form_ = &parent; }
  void setText(std::string_view text);
  bool takesFocus() const override { return false; }

 private:
  void parentResized() override;
  Form* form_ = nullptr;
};

}  // namespace grimlode::ui
