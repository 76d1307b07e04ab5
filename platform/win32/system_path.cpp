#include "platform/win32/system_path.h"

#include <windows.h>

#include "core/long_path.h"
#include "platform/win32/utf16.h"

namespace grimlode {
namespace {

// Calls fill(buffer, size) until the text it writes fits (the current directory may change
// between two calls); empty when it fails.
template <typename Fill>
std::wstring grownText(Fill fill) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return {};
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(length);  // the size needed, its terminating zero included
  }
}

// The current directory, or for a drive ("C:") that drive's current directory: a text of
// two characters that GetFullPathNameW cannot shorten or turn into a device.
std::string baseOf(std::string_view drive) {
  if (drive.empty()) {
    return toUtf8(grownText(
        [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); }));
  }
  const std::wstring wideDrive = toUtf16(drive);
  return toUtf8(grownText([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(wideDrive.c_str(), size, buffer, nullptr);
  }));
}

}  // namespace

std::wstring systemPath(std::string_view path) { return toUtf16(longPathForm(path, baseOf)); }

}  // namespace grimlode
