// A static text that sizes itself to its text. The size given at creation is the room its text
// is meant to fit.
#pragma once

#include "ui/control.h"

namespace grimlode::ui {

class Label : public Control {
 public:
  void create(Form& parent, Rect place, std::string_view text);
  void setText(std::string_view text);
  bool takesFocus() const override { return false; }

 private:
  void layoutForDpi(int dpi) override;
  bool textFits(HDC dc, int dpi) const override;
  void fitToText();
};

}  // namespace grimlode::ui
