// Base of the child controls: owns the system window, its font and its background brush.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "ui/font.h"
#include "ui/handles.h"
#include "ui/rect.h"

namespace grimlode::ui {

class Form;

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
  bool hasFocus() const { return exists() && GetFocus() == handle(); }

  // Settings: applied at once when the window exists, else when it is created.
  void setFont(const FontSpec& settings);
  void setBackground(COLORREF color);

  // Whether Tab may move the focus here (labels and the status bar never take it).
  virtual bool takesFocus() const { return true; }

 protected:
  Control() = default;
  // `place` is given at 96 DPI; the window gets it scaled to the form's DPI.
  void createWindow(Form& parent, const wchar_t* className, DWORD style, DWORD exStyle, Rect place,
                    std::string_view text);
  // The place given at creation, at 96 DPI.
  const Rect& layoutPlace() const { return layoutPlace_; }
  void setWindowText(std::string_view text);
  Form* parent() const { return parent_; }

  // Notification codes of WM_COMMAND sent by this control to its form.
  virtual void command(WORD /*code*/) {}
  // The focus arrived by Tab or Shift+Tab.
  virtual void focusedByTab() {}
  // The form's client area changed size.
  virtual void parentResized() {}
  // The form's DPI or text font changed: take the place and font for `dpi`.
  virtual void layoutForDpi(int dpi) {
    placeForDpi(dpi);
    refreshFont(dpi);
  }
  void placeForDpi(int dpi);
  // Recreates an own font for `dpi`, then gives the window its font again.
  void refreshFont(int dpi);
  // The size of the control's text, one line, in the font selected into `dc`.
  SIZE textExtent(HDC dc) const;
  // Whether the text fits the room the control gives it at `dpi` (its place scaled), in the
  // font selected into `dc`; only asked of controls that show the form's text font.
  virtual bool textFits(HDC /*dc*/, int /*dpi*/) const { return true; }
  bool hasOwnFont() const { return fontSpec_.has_value(); }

 private:
  friend class Form;
  // Answers WM_CTLCOLOR*: nothing when the control keeps the system's colours.
  std::optional<LRESULT> paintColors(HDC dc, UINT message) const;
  void applyFont();
  void windowGone() { window_.release(); }
  void formGone();

  WindowHandle window_;
  Form* parent_ = nullptr;
  Rect layoutPlace_;
  std::optional<FontSpec> fontSpec_;
  FontHandle font_;
  std::optional<COLORREF> background_;
  BrushHandle backgroundBrush_;
};

}  // namespace grimlode::ui
