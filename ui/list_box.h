// An unsorted single-selection list box with a vertical scroll bar.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "ui/control.h"
#include "ui/popup_menu.h"

namespace grimlode::ui {

class ListBox : public Control {
 public:
  ~ListBox() override;
  void create(Form& parent, Rect place);
  void add(std::string_view row);
  // Before `more` rows are added: room for them, and for a quarter of the rows held besides.
  // Under Wine the list grows its row table 16 rows at a time, at a cost that grows with the
  // rows it holds (5,000 rows took 6 ms to add at first and 33 ms at 900,000 rows); with room
  // made ahead they take the same at any length.
  void makeRoomFor(std::size_t more);
  void clear();
  int count() const;
  // The selected row, or -1 when none is selected.
  int currentRow() const;
  void setCurrentRow(int row);
  std::string row(int index) const;
  // Off around many adds: redrawing after each row costs milliseconds under some systems.
  void setRedraw(bool on);
  // At 96 DPI; scaled with the form's DPI.
  void setHorizontalExtent(int pixels);

  // A double click with any mouse button.
  std::function<void()> onDoubleClick;
  // Enter, and Ctrl+C, while the list has the focus.
  std::function<void()> onEnterKey;
  std::function<void()> onCopyKey;
  // A shortcut menu asked for over a row: by a right click on a row, which makes it the current
  // row first, or by Shift+F10 or the menu key while there is a current row. The menu goes to
  // the click, or just below the current row.
  std::function<void(const MenuPlace& place)> onContextMenu;

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The row under a point of the client area, or -1 when there is none there.
  int rowAt(POINT clientPoint) const;
  // `screenPoint` comes from the mouse; without one, from the keyboard.
  void contextMenuAsked(const POINT* screenPoint);
  void layoutForDpi(int dpi) override;
  WNDPROC originalProc_ = nullptr;
  int horizontalExtent_ = 0;
  // The rows the list has room for since it was last emptied, as far as makeRoomFor knows.
  std::size_t room_ = 0;
};

}  // namespace grimlode::ui
