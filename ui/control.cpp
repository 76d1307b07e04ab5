/*
 * Creates a control's child window and keeps its place, font and colours in line with the form.
 * createWindow notes the parent and the 96 DPI place, makes the window, has the form adopt the
 * control and then sets the font. A control may exist without a window, before creation or after
 * the form has gone, so the public methods test exists() before they touch the handle, and
 * settings made early are stored for later.
 */
#include "ui/control.h"

#include <utility>

#include "platform/win32/utf16.h"
#include "ui/dpi.h"
#include "ui/form.h"

namespace grimlode::ui {

// parent_ is null when no window was ever asked for or when formGone ran first; otherwise the form
// is told, so that it can drop its pointer to this control.
Control::~Control() {
  if (parent_ != nullptr) parent_->forget(*this);
}

void Control::createWindow(Form& parent, const wchar_t* className, DWORD style, DWORD exStyle,
                           Rect place, std::string_view text) {
  parent_ = &parent;
  layoutPlace_ = place;
  const Rect scaled = scaleToDpi(place, parent.dpi());
  window_.reset(CreateWindowExW(exStyle, className, toUtf16(text).c_str(),
                                WS_CHILD | WS_VISIBLE | style, scaled.left, scaled.top,
                                scaled.width, scaled.height, parent.handle(), nullptr,
                                GetModuleHandleW(nullptr), nullptr));
  parent.adopt(*this);
  refreshFont(parent.dpi());
}

std::string Control::text() const {
  if (!exists()) return {};
  // The reported length leaves out the terminator, hence the + 1, and may exceed the real text,
  // hence the cut to the count actually copied.
  std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(handle())) + 1, L'\0');
  const int length = GetWindowTextW(handle(), buffer.data(), static_cast<int>(buffer.size()));
  buffer.resize(static_cast<std::size_t>(std::max(length, 0)));
  return toUtf8(buffer);
}

void Control::setWindowText(std::string_view text) {
  if (exists()) SetWindowTextW(handle(), toUtf16(text).c_str());
}

Rect Control::rect() const {
  RECT r{};
  if (!exists()) return {};
  GetWindowRect(handle(), &r);
  // Window coordinates come relative to the screen; the RECT is converted as two points, its top
  // left and bottom right corners.
  MapWindowPoints(HWND_DESKTOP, GetParent(handle()), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Control::setEnabled(bool enabled) {
  if (exists()) EnableWindow(handle(), enabled ? TRUE : FALSE);
}

bool Control::enabled() const { return exists() && IsWindowEnabled(handle()) != FALSE; }

void Control::setFont(const FontSpec& settings) {
  fontSpec_ = settings;
  // Before the window exists, creating it makes the font at the form's DPI.
  if (exists()) refreshFont(parent_->dpi());
}

// Scales from the stored 96 DPI place, not from the current one, so rounding never adds up: a
// width of 101 becomes 152 at 144 DPI and is 101 again back at 96.
void Control::placeForDpi(int dpi) {
  if (!exists()) return;
  const Rect scaled = scaleToDpi(layoutPlace_, dpi);
  SetWindowPos(handle(), nullptr, scaled.left, scaled.top, scaled.width, scaled.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Without an own font nothing is created and applyFont sends the form's font, which is how a
// changed form font reaches the control.
void Control::refreshFont(int dpi) {
  // The window gives the old font up before it is freed, at the end.
  FontHandle previous =
      fontSpec_ ? std::exchange(font_, createFont(*fontSpec_, dpi)) : FontHandle();
  applyFont();
}

SIZE Control::textExtent(HDC dc) const {
  const std::wstring content = toUtf16(text());
  RECT extent{0, 0, 0, 0};
  DrawTextW(dc, content.c_str(), static_cast<int>(content.size()), &extent,
            DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  return {extent.right - extent.left, extent.bottom - extent.top};
}

void Control::setBackground(COLORREF color) {
  background_ = color;
  // The brush is a member because paintColors hands its handle to the system, which still uses it
  // after that call has returned.
  backgroundBrush_.reset(CreateSolidBrush(color));
  if (exists()) InvalidateRect(handle(), nullptr, TRUE);
}

void Control::applyFont() {
  if (!exists()) return;
  // The own font comes first, then the form's; with neither, the window keeps the font it has.
  HFONT font = font_ ? font_.get() : (parent_ != nullptr ? parent_->font() : nullptr);
  if (font != nullptr) SendMessageW(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// With only a background set the text is black. With only a font set, an edit gets its colour on
// COLOR_WINDOW and a label gets it on COLOR_BTNFACE.
std::optional<LRESULT> Control::paintColors(HDC dc, UINT message) const {
  if (!fontSpec_ && !background_) return std::nullopt;
  SetTextColor(dc, fontSpec_ ? fontSpec_->color : RGB(0, 0, 0));
  if (background_) {
    SetBkColor(dc, *background_);
    return reinterpret_cast<LRESULT>(backgroundBrush_.get());
  }
  // Only the text colour is ours: keep the system's background for this kind of control.
  const int systemColor =
      (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) ? COLOR_WINDOW : COLOR_BTNFACE;
  SetBkColor(dc, GetSysColor(systemColor));
  // System colour brushes belong to the system and must not be deleted, so this one is not stored
  // in a handle that frees it.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(systemColor));
}

// The system destroys child windows along with their parent, so the handle is only let go.
// Clearing parent_ keeps the destructor from calling a form that no longer exists.
void Control::formGone() {
  window_.release();
  parent_ = nullptr;
}

}  // namespace grimlode::ui
