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
  return copyToClipboard(
      owner.handle(),
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

bool copyToClipboard(HWND owner, std::u16string_view text) {
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) return false;
  auto* memory = static_cast<char16_t*>(GlobalLock(block));
  if (memory == nullptr) {
    GlobalFree(block);
    return false;
  }
  std::memcpy(memory, text.data(), text.size() * sizeof(char16_t));
  memory[text.size()] = u'\0';
  GlobalUnlock(block);
  if (!openClipboard(owner)) {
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

std::optional<std::u16string> clipboardText(HWND owner) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !openClipboard(owner)) return std::nullopt;
  std::optional<std::u16string> text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const char16_t*>(GlobalLock(block))) {
      // The block may be larger than its text: the text ends at its first zero.
      const size_t room = GlobalSize(block) / sizeof(char16_t);
      text.emplace(units, std::u16string_view(units, room).find(u'\0') == std::u16string_view::npos
                              ? room
                              : std::u16string_view(units, room).find(u'\0'));
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace grimlode::ui
