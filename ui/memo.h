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
  bool isEmpty() const;
  // Shows the first lines (adding text leaves the view at the last ones).
  void scrollToStart();
  // Shows the last lines, the caret after the last character (setting the text leaves the view
  // at the first ones).
  void scrollToEnd();

  // Off: the memo takes no focus, no selection and no scrolling by the user, yet keeps its own
  // text colour (a disabled edit would paint its text grey).
  void setUserInput(bool on);
  bool takesFocus() const override { return userInput_; }

  ~Memo() override;

 private:
  static LRESULT CALLBACK lockedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
  void focusedByTab() override;
  bool userInput_ = true;
  bool subclassed_ = false;
};

}  // namespace grimlode::ui
