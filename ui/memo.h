// A multi-line edit with a sunken edge, no scroll bars and wrapped lines; holds any length.
#pragma once

#include <string>

#include "ui/control.h"

namespace grimlode::ui {

class Memo : public Control {
 public:
  void create(Form& parent, Rect place);
  // Appends the text and CR LF at the end.
  void add(std::string_view line);
  // Appends the text as it is; one call for many lines is much faster than many adds.
  void append(std::string_view text);
  void clear();
  void setText(std::string_view text);

 private:
  void focusedByTab() override;
};

}  // namespace grimlode::ui
