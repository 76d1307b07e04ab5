// Base of the child controls: owns the system window, its font and its background brush.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "ui/font.h"
#include "ui/handles.h"

namespace grimlode::ui {

class Form;

// Left, top, width, height in pixels.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class Control {
 public:
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control();

  HWND handle() const { return window_.get(); }
  bool exists() const { return static_cast<bool>(window_); }

  std::string text() const;
  // Place relative to the parent's client area.
  Rect rect() const;
  void setEnabled(bool enabled);
  bool enabled() const;

  // Settings: applied at once when the window exists, else when it is created.
  void setFont(const FontSpec& settings);
  void setBackground(COLORREF color);

  // Whether Tab may move the focus here (labels and the status bar never take it).
  virtual bool takesFocus() const { return true; }

 protected:
  Control() = default;
  void createWindow(Form& parent, const wchar_t* className, DWORD style, DWORD exStyle, Rect place,
                    std::string_view text);
  void setWindowText(std::string_view text);
  Form* parent() const { return parent_; }

  // Notification codes of WM_COMMAND sent by this control to its form.
  virtual void command(WORD /*code*/) {}
  // The focus arrived by Tab or Shift+Tab.
  virtual void focusedByTab() {}
  // The form's client area changed size.
  virtual void parentResized() {}

 private:
  friend class Form;
  // Answers WM_CTLCOLOR*: nothing when the control keeps the system's colours.
  std::optional<LRESULT> paintColors(HDC dc, UINT message) const;
  void applyFont();
  void windowGone() { window_.release(); }
  void formGone();

  WindowHandle window_;
  Form* parent_ = nullptr;
  std::optional<FontSpec> fontSpec_;
  FontHandle font_;
  std::optional<COLORREF> background_;
  BrushHandle backgroundBrush_;
};

}  // namespace grimlode::ui
