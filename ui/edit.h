// A single-line edit with a sunken edge that scrolls sideways for long texts.
#pragma once

#include <functional>
#include <string>

#include "ui/control.h"

namespace grimlode::ui {

class Edit : public Control {
 public:
  void create(Form& parent, Rect place, std::string_view text);
  // Shows the text; fires onChange as typing does.
  void setText(std::string_view text);
  // After every change of the text, typed or set, with the whole text.
  std::function<void(const std::string& text)> onChange;

 private:
  void command(WORD code) override;
  void focusedByTab() override;
  bool settingText_ = false;
};

}  // namespace grimlode::ui
