#include "ui/clipboard.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/win32/utf16.h"
#include "ui/form.h"

namespace grimlode::ui {
namespace {

// Another program that reads the clipboard holds it open for a moment (clipboard managers,
// remote desktops do so on every change); OpenClipboard fails meanwhile, so it is tried again
// for a short while rather than losing the copy.
bool openClipboard(HWND owner) {
  constexpr int kTries = 25;
  constexpr DWORD kPauseMilliseconds = 10;
  for (int i = 0; i < kTries; ++i) {
    if (OpenClipboard(owner)) return true;
    Sleep(kPauseMilliseconds);
  }
  return false;
}

}  // namespace

bool copyToClipboard(const Form& owner, std::string_view text) {
  const std::wstring wide = toUtf16(text);
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return false;
  void* memory = GlobalLock(block);
  if (memory == nullptr) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(memory, wide.c_str(), bytes);
  GlobalUnlock(block);
  if (!openClipboard(owner.handle())) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  // The clipboard owns the block once it takes it.
  const bool taken = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  CloseClipboard();
  if (!taken) GlobalFree(block);
  return taken;
}

}  // namespace grimlode::ui
