// A multi-line edit with a sunken edge, no scroll bars and wrapped lines, for short texts (the
// log has a view of its own, ui/log_view.h).
#pragma once

#include <functional>
#include <string>

#include "core/text_search.h"
#include "ui/control.h"
#include "ui/find_target.h"

namespace grimlode::ui {

class Memo : public Control, public FindTarget {
 public:
  void create(Form& parent, Rect place);
  // Appends the text and CR LF at the end.
  void add(std::string_view line);
  // Appends the text as it is; one call for many lines is much faster than many adds.
  void append(std::string_view text);
  void clear();
  void setText(std::string_view text);
  bool isEmpty() const;
  // Characters held (UTF-16 units).
  std::size_t length() const;
  // Shows the first lines (adding text leaves the view at the last ones).
  void scrollToStart();
  // Shows the last lines, the caret after the last character (setting the text leaves the view
  // at the first ones).
  void scrollToEnd();

  // Where the view and the selection stand, to come back to.
  struct View {
    int firstVisibleLine = 0;
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
  };
  View view() const;

  void selectAll();
  // The Find dialog's view of the memo: its selection, a match selected and scrolled into view,
  // and its text read in place in the edit's own buffer (never copied, whatever its length).
  TextRange selection() const override;
  void select(TextRange range) override;
  void withText(const std::function<void(const SearchedText& text)>& use) const override;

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
