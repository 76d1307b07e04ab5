// A check box that ticks itself on a click.
#pragma once

#include <functional>

#include "ui/control.h"

namespace grimlode::ui {

class CheckBox : public Control {
 public:
  void create(Form& parent, Rect place, std::string_view caption);
  bool checked() const;
  void setChecked(bool checked);
  std::function<void()> onClick;

 private:
  void command(WORD code) override;
  bool textFits(HDC dc, int dpi) const override;
};

}  // namespace grimlode::ui
