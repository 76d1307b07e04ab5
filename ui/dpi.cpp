#include "ui/dpi.h"

namespace grimlode::ui {
namespace {

// GetDpiForWindow exists from Windows 10 1607 on; the program also runs on older systems, where
// the system DPI is the only one (they are at most system-aware).
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

GetDpiForWindowFunction getDpiForWindow() {
  static const auto function = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return function;
}

}  // namespace

int scaleToDpi(int value, int dpi) {
  if (value == CW_USEDEFAULT || dpi == kLayoutDpi) return value;
  return MulDiv(value, dpi, kLayoutDpi);
}

Rect scaleToDpi(const Rect& place, int dpi) {
  return {scaleToDpi(place.left, dpi), scaleToDpi(place.top, dpi), scaleToDpi(place.width, dpi),
          scaleToDpi(place.height, dpi)};
}

int dpiOfWindow(HWND window) {
  if (const GetDpiForWindowFunction function = getDpiForWindow(); function && window) {
    if (const UINT dpi = function(window); dpi != 0) return static_cast<int>(dpi);
  }
  return systemDpi();
}

int systemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kLayoutDpi;
}

}  // namespace grimlode::ui
