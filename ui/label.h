// A static text that sizes itself to its text.
#pragma once

#include "ui/control.h"

namespace grimlode::ui {

class Label : public Control {
 public:
  void create(Form& parent, Rect place, std::string_view text);
  void setText(std::string_view text);
  bool takesFocus() const override { return false; }

 private:
  void fitToText();
};

}  // namespace grimlode::ui
