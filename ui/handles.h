// Move-only owners for the Win32 handles the window layer creates.
#pragma once

#include <windows.h>

#include <utility>

namespace grimlode::ui {

template <typename Handle, typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }
  // Gives up ownership without freeing, for a handle the system has already freed.
  Handle release() { return std::exchange(handle_, Handle{}); }
  void reset(Handle handle = Handle{}) {
    if (handle_ != Handle{}) Traits::free(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_{};
};

struct WindowTraits {
  static void free(HWND window) { DestroyWindow(window); }
};
struct GdiObjectTraits {
  static void free(HGDIOBJ object) { DeleteObject(object); }
};
struct IconTraits {
  static void free(HICON icon) { DestroyIcon(icon); }
};
struct DeviceContextTraits {
  static void free(HDC dc) { DeleteDC(dc); }
};
struct LocalMemoryTraits {
  static void free(HLOCAL memory) { LocalFree(memory); }
};

using WindowHandle = UniqueHandle<HWND, WindowTraits>;
using FontHandle = UniqueHandle<HFONT, GdiObjectTraits>;
using BrushHandle = UniqueHandle<HBRUSH, GdiObjectTraits>;
using IconHandle = UniqueHandle<HICON, IconTraits>;
using LocalMemoryHandle = UniqueHandle<HLOCAL, LocalMemoryTraits>;
// A memory device context (CreateCompatibleDC).
using DeviceContextHandle = UniqueHandle<HDC, DeviceContextTraits>;

// A window's device context with one object selected into it, both given back at the end.
class WindowDc {
 public:
  WindowDc(HWND window, HGDIOBJ selected)
      : window_(window),
        dc_(GetDC(window)),
        previous_(selected ? SelectObject(dc_, selected) : nullptr) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    ReleaseDC(window_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace grimlode::ui
