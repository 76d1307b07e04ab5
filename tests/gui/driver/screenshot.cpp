/*
 * Copies a rectangle of the screen into a bitmap in memory and writes that bitmap to disk as an
 * uncompressed BMP. The overload without a region and the one for a window only work out a
 * rectangle in screen coordinates; both hand it to the overload that takes a region, which does
 * the copying and the writing. Small owners release the GDI objects, also when an error is thrown.
 */
#include "screenshot.h"

#include <windows.h>

#include <fstream>
#include <vector>

#include "polling.h"
#include "window_reader.h"

namespace grimlode::gui_test {
namespace {

struct ScreenDc {
  HDC dc = GetDC(nullptr);
  ~ScreenDc() { ReleaseDC(nullptr, dc); }
};
struct MemoryDc {
  HDC dc;
  explicit MemoryDc(HDC compatible) : dc(CreateCompatibleDC(compatible)) {}
  ~MemoryDc() { DeleteDC(dc); }
};
struct Bitmap {
  HBITMAP bitmap;
  ~Bitmap() { DeleteObject(bitmap); }
};

}  // namespace

void saveScreenshot(const std::filesystem::path& file) {
  // The origin of the virtual screen is negative when a monitor stands left of or above the
  // primary one, so the far edges are origin plus size, not size alone.
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  saveScreenshot(file, {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        top + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
}

void saveScreenshot(const std::filesystem::path& file, const RECT& region) {
  const int width = region.right - region.left;
  const int height = region.bottom - region.top;
  const int left = region.left;
  const int top = region.top;

  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;  // bottom-up rows, as BMP files store them
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;

  ScreenDc screen;
  MemoryDc memory(screen.dc);
  void* bits = nullptr;
  Bitmap bitmap{CreateDIBSection(screen.dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                 &bits, nullptr, 0)};
  if (bitmap.bitmap == nullptr) throw DriverError("cannot create a bitmap for the screenshot");
  HGDIOBJ previous = SelectObject(memory.dc, bitmap.bitmap);
  BitBlt(memory.dc, 0, 0, width, height, screen.dc, left, top, SRCCOPY);
  // GDI may batch its calls; the flush makes sure the copy is done before the pixels are read
  // through `bits`.
  GdiFlush();
  // A bitmap cannot be deleted while it is selected into a DC, and `bitmap` is destroyed before
  // `memory`.
  SelectObject(memory.dc, previous);

  // BMP rows are padded to a multiple of 4 bytes: 101 pixels take 303 bytes, stored as 304.
  const DWORD rowBytes = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
  const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
  header.biSizeImage = imageBytes;
  BITMAPFILEHEADER fileHeader{};
  fileHeader.bfType = 0x4D42;  // "BM"
  // The pixels follow the two headers directly, at byte 14 + 40 = 54.
  fileHeader.bfOffBits = sizeof(fileHeader) + sizeof(header);
  fileHeader.bfSize = fileHeader.bfOffBits + imageBytes;

  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&fileHeader), sizeof(fileHeader));
  out.write(reinterpret_cast<const char*>(&header), sizeof(header));
  out.write(static_cast<const char*>(bits), imageBytes);
  // One check is enough: a failed open or write leaves the stream failed, and the later writes do
  // nothing.
  if (!out) throw DriverError("cannot write the screenshot");
}

void saveShownScreen(HWND window, const std::filesystem::path& file) {
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  // A round trip makes the program take its pending messages; painting and the desktop's copy
  // to the X screen follow within a moment.
  sendMessage(window, WM_NULL, 0, 0);
  Sleep(300);
  constexpr int kMargin = 12;
  RECT region = outerRect(window);
  InflateRect(&region, kMargin, kMargin);
  const int screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const RECT screen{screenLeft, screenTop, screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // The margin can reach past the desktop: a window at 0,0 gives a region from -12,-12, cut back
  // to 0,0 here.
  IntersectRect(&region, &region, &screen);
  saveScreenshot(file, region);
}

}  // namespace grimlode::gui_test
