// A multi-line edit with a sunken edge, no scroll bars and wrapped lines; holds any length.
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

  // For a long text that grows in steps. The edit control under Wine analyses its whole text
  // anew for word breaks after every change and walks its lines from the first for every line
  // it paints; these keep a step's cost to the text it adds.
  // Lines wrap after blanks (spaces, tabs), as the classic edit control wraps them, judged
  // within the line (the system's own rule looks at the whole text).
  void wrapAtBlanks();
  // Appends the text at the end while the view and the selection stay where they are, drawing
  // off meanwhile; then paints what the view shows.
  void appendOutOfView(std::string_view text);
  // Gives the memo a text buffer with room for `characters` in all, holding its text, view and
  // selection as they are. An edit control otherwise grows its buffer to the new length on
  // every change and moves the whole text each time. Lays the text out again: for a short text.
  void reserve(std::size_t characters);
  // The room the last reserve gave, until the text is set or cleared (0: none).
  std::size_t reserved() const { return reserved_; }

  // Where the view and the selection stand, to come back to.
  struct View {
    int firstVisibleLine = 0;
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
  };
  View view() const;
  void restoreView(const View& view);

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
  std::size_t reserved_ = 0;
};

}  // namespace grimlode::ui
