#include "ui/clipboard.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/win32/utf16.h"
#include "ui/form.h"

namespace grimlode::ui {

bool copyToClipboard(const Form& owner, std::string_view text) {
  const std::wstring wide = toUtf16(text);
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return false;
  std::memcpy(GlobalLock(block), wide.c_str(), bytes);
  GlobalUnlock(block);
  if (!OpenClipboard(owner.handle())) {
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
