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
  // The bar keeps to the bottom edge, sized by its font. The place the system suggests for
  // another DPI holds the bar's old height scaled; the form grows by what the bar's height
  // differs from that, so its client area keeps its size.
  void layoutForDpi(int dpi) override;
  int height() const;
  Form* form_ = nullptr;
  int heightAtDpi_ = 0;
  int dpi_ = 0;
};

}  // namespace grimlode::ui
