/*
 * The first text creates the bar and grows the form; later DPI changes compare the new height with
 * the recorded one, so height and DPI are stored together.
 */
#include "ui/status_bar.h"

#include <commctrl.h>

#include "platform/win32/utf16.h"
#include "ui/form.h"

namespace grimlode::ui {

void StatusBar::setText(std::string_view text) {
  if (!exists()) {
    if (form_ == nullptr || !form_->exists()) return;
    // The bar places and sizes itself along the bottom edge.
    createWindow(*form_, STATUSCLASSNAMEW, SBARS_SIZEGRIP, 0, {}, "");
    heightAtDpi_ = height();
    dpi_ = form_->dpi();
    form_->growBy(heightAtDpi_);
  }
  SendMessageW(handle(), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(toUtf16(text).c_str()));
}

void StatusBar::layoutForDpi(int dpi) {
  if (!exists()) return;
  refreshFont(dpi);
  parentResized();
  // Measured only after the new font and WM_SIZE have resized the bar. From 20 pixels at 96 DPI to
  // 144, 30 is expected; a bar of 33 grows the form by 3.
  const int scaledBefore = MulDiv(heightAtDpi_, dpi, dpi_);
  heightAtDpi_ = height();
  dpi_ = dpi;
  if (heightAtDpi_ != scaledBefore) form_->growBy(heightAtDpi_ - scaledBefore);
}

int StatusBar::height() const {
  RECT bar{};
  GetWindowRect(handle(), &bar);
  return bar.bottom - bar.top;
}

void StatusBar::parentResized() {
  if (exists()) SendMessageW(handle(), WM_SIZE, 0, 0);
}

}  // namespace grimlode::ui
