/*
 * Keeps a static control exactly as large as its text by measuring again after creation, a new
 * text or a new layout.
 */
#include "ui/label.h"

#include "platform/win32/utf16.h"

namespace grimlode::ui {

void Label::create(Form& parent, Rect place, std::string_view text) {
  createWindow(parent, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, place, text);
  fitToText();
}

void Label::setText(std::string_view text) {
  setWindowText(text);
  fitToText();
}

void Label::layoutForDpi(int dpi) {
  Control::layoutForDpi(dpi);
  fitToText();
}

// Compares with the room given at creation, not the window's current size, which fitToText has
// already set to the text.
bool Label::textFits(HDC dc, int dpi) const {
  const SIZE extent = textExtent(dc);
  const Rect room = scaleToDpi(layoutPlace(), dpi);
  return extent.cx <= room.width && extent.cy <= room.height;
}

void Label::fitToText() {
  if (!exists()) return;
  const std::wstring content = toUtf16(text());
  RECT extent{0, 0, 0, 0};
  {
    // A fresh DC holds the system font, so the label's own must be selected before measuring.
    const WindowDc dc(handle(),
                      reinterpret_cast<HGDIOBJ>(SendMessageW(handle(), WM_GETFONT, 0, 0)));
    DrawTextW(dc.get(), content.c_str(), static_cast<int>(content.size()), &extent,
              DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
  }
  SetWindowPos(handle(), nullptr, 0, 0, extent.right - extent.left, extent.bottom - extent.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace grimlode::ui
