// The layout is given in pixels at 96 DPI; a window at another DPI scales every position, size
// and font cell height by DPI / 96, rounded, so that it looks the same, only sharper.
#pragma once

#include <windows.h>

#include "ui/rect.h"

namespace grimlode::ui {

inline constexpr int kLayoutDpi = 96;

// value × dpi / 96, rounded half away from zero; CW_USEDEFAULT stays as it is.
int scaleToDpi(int value, int dpi);
Rect scaleToDpi(const Rect& place, int dpi);

// The DPI the system renders the window at; the system DPI where the window's own is unknown.
int dpiOfWindow(HWND window);
// The DPI of the primary screen, which a window gets before it knows its monitor.
int systemDpi();

}  // namespace grimlode::ui
