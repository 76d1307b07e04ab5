/*
 * Reads and replaces the clipboard's Unicode text; each call retries for up to two seconds to open
 * the clipboard and closes it before returning.
 */
#include "clipboard.h"

#include <windows.h>

#include <cstring>

#include "polling.h"

namespace grimlode::gui_test {
namespace {

void openClipboard() {
  if (!pollUntil(milliseconds{2000}, [] { return OpenClipboard(nullptr) != FALSE; })) {
    throw DriverError("the clipboard stays open");
  }
}

}  // namespace

std::optional<std::wstring> clipboardText() {
  openClipboard();
  std::optional<std::wstring> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void setClipboardText(const std::wstring& text) {
  openClipboard();
  EmptyClipboard();
  // The closing zero is part of the data, as readers find the end by it: "abc" takes 8 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(block), text.c_str(), bytes);
  GlobalUnlock(block);
  // Once this succeeds the system owns the block, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

}  // namespace grimlode::gui_test
