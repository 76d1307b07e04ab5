#include "app/command_line_folder.h"

#include <windows.h>

#include <string_view>

#include "core/dropped_item.h"
#include "platform/win32/system_path.h"
#include "platform/win32/utf16.h"

namespace grimlode {
namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

// A Win32 call that fills a buffer and says how long it must be.
template <typename Call>
std::wstring filled(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = call(text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return {};
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(length);
  }
}

// "\\?\C:\x" as "C:\x" and "\\?\UNC\server\share" as "\\server\share": the form users see.
std::wstring shownForm(std::wstring path) {
  if (path.starts_with(kExtendedUncPrefix)) return L"\\\\" + path.substr(kExtendedUncPrefix.size());
  if (path.starts_with(kExtendedPrefix) && path.size() >= kExtendedPrefix.size() + 2 &&
      path[kExtendedPrefix.size() + 1] == L':')
    return path.substr(kExtendedPrefix.size());
  return path;
}

}  // namespace

std::optional<std::string> folderNamedBy(const std::string& parameter) {
  if (parameter.empty()) return std::nullopt;
  const std::wstring given = toUtf16(parameter);
  std::wstring full = filled([&](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(given.c_str(), size, buffer, nullptr);
  });
  // Devices ("\\.\COM1", "NUL") are no folders, and asking about some of them blocks.
  if (full.empty() || full.starts_with(kDevicePrefix)) return std::nullopt;
  full = shownForm(full);
  const std::wstring extended = systemPath(toUtf8(full));
  const DWORD attributes = GetFileAttributesW(extended.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  // Short names ("PROGRA~1") as the long ones the folder browser shows.
  if (std::wstring longer = filled([&](wchar_t* buffer, DWORD size) {
        return GetLongPathNameW(extended.c_str(), buffer, size);
      });
      !longer.empty())
    full = shownForm(longer);
  return folderOfDroppedItem(toUtf8(full), (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

}  // namespace grimlode
