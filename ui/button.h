// A push button; its caption stays clear of the raised edge.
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
  bool textFits(HDC dc, int dpi) const override;
};

}  // namespace grimlode::ui
