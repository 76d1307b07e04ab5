// The log's view: a text box of our own that holds a text of any length in pieces and lays out
// and paints only the rows it shows, so that an append costs what it adds. It is edited, selected
// and scrolled as a multi-line edit with wrapped lines and no scroll bars, and answers the edit's
// messages (rows are its wrapped lines, as an edit's lines are).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/text_search.h"
#include "core/wrapped_text.h"
#include "ui/control.h"
#include "ui/find_target.h"
#include "ui/handles.h"

namespace grimlode::ui {

// The window class of the log view, as other programs find it.
inline constexpr wchar_t kLogViewClass[] = L"GrimlodeLogView";

class LogView : public Control, public FindTarget {
 public:
  LogView();
  ~LogView() override;

  void create(Form& parent, Rect place);
  // Appends the text (UTF-8) at the end; the view and the selection stay where they are.
  void append(std::string_view text);
  void clear();
  void setText(std::string_view text);
  bool isEmpty() const { return text_.length() == 0; }
  // Characters held (UTF-16 units).
  std::size_t length() const { return text_.length(); }
  // Shows the first rows, the caret at the start.
  void scrollToStart();
  // Shows the last rows, the caret after the last character.
  void scrollToEnd();

  // Where the view and the selection stand, to come back to.
  struct View {
    std::size_t firstVisibleLine = 0;
    std::size_t selectionStart = 0;
    std::size_t selectionEnd = 0;
  };
  View view() const;
  void restoreView(const View& view);

  void selectAll();
  TextRange selection() const override;
  void select(TextRange range) override;
  void withText(const std::function<void(const SearchedText& text)>& use) const override;

  // Off: the view takes no focus, no selection and no scrolling by the user.
  void setUserInput(bool on) { userInput_ = on; }
  bool takesFocus() const override { return userInput_; }

 private:
  struct Undo {
    bool possible = false;
    std::size_t start = 0;
    std::u16string removed;
    std::size_t inserted = 0;
    bool typing = false;  // typed characters: the next one typed after them joins them
  };

  static void registerClass();
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void focusedByTab() override { selectAll(); }

  void setFont(HFONT font);
  void layOut();
  int rowHeight() const { return rowHeight_; }
  int visibleRows() const;
  std::size_t lastTop() const;
  void scrollTo(std::size_t top);
  void scrollBy(long long rows);
  void scrollToCaret();
  void changed();
  void placeCaret();
  void paint();
  void paintRow(HDC dc, int y, std::size_t lineStart, std::u16string_view line,
                const WrappedText::Row& row, std::size_t selectedFrom, std::size_t selectedTo);
  int xOf(std::size_t position) const;
  std::size_t positionAt(int x, int y) const;

  void setSelection(std::size_t anchor, std::size_t caret);
  void replaceSelection(std::u16string_view units, bool typed);
  void replaceRange(std::size_t start, std::size_t end, std::u16string_view units, bool typed);
  void undo();
  void copySelection() const;
  void paste();
  void typeCharacter(wchar_t character);
  void pressKey(WPARAM key);
  std::size_t stepLeft(std::size_t position, bool word) const;
  std::size_t stepRight(std::size_t position, bool word) const;
  void showContextMenu(LPARAM at);
  void setTextUnits(std::u16string_view units);

  WrappedText text_;
  std::unique_ptr<UnitWidths> widths_;
  DeviceContextHandle measuring_;
  HFONT font_ = nullptr;
  int rowHeight_ = 16;
  int layoutWidth_ = 0;
  std::size_t top_ = 0;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  // The caret's x kept over Up, Down, PageUp and PageDown (-1: where the caret is).
  int goalX_ = -1;
  bool selecting_ = false;
  bool userInput_ = true;
  int wheelRest_ = 0;
  Undo undo_;
};

}  // namespace grimlode::ui
