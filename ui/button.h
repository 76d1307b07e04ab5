// A push button.
#pragma once

#include <functional>

#include "ui/control.h"

namespace grimlode::ui {

class Button : public Control {
 public:
  void create(Form& parent, Rect place, std::string_view caption);
  std::function<void()> onClick;

 private:
  void command(WORD code) override;
};

}  // namespace grimlode::ui
