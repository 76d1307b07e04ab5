#include "ui/dialogs.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <memory>
#include <string>

#include "platform/win32/system_path.h"
#include "platform/win32/utf16.h"
#include "ui/form.h"

namespace grimlode::ui {
namespace {
// The longest path Windows file calls take, its terminating zero included.
constexpr std::size_t kLongestPath = 32768;

// The shell allocates item lists with the COM task allocator, so they must be freed by it.
struct ItemListDeleter {
  void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};
}  // namespace

void showMessageBox(std::string_view text, std::string_view caption) {
  MessageBoxW(nullptr, toUtf16(text).c_str(), toUtf16(caption).c_str(), MB_OK);
}

void showNotice(const Form& owner, std::string_view text, std::string_view caption) {
  showNotice(owner.handle(), text, caption);
}

void showNotice(HWND owner, std::string_view text, std::string_view caption) {
  MessageBoxW(owner, toUtf16(text).c_str(), toUtf16(caption).c_str(), MB_OK | MB_ICONWARNING);
}

std::optional<std::string> FolderBrowser::browse(const Form& owner) const {
  const std::wstring title = toUtf16(title_);
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = owner.handle();
  info.pszDisplayName = displayName;
  info.lpszTitle = title.c_str();
  info.ulFlags = flags_;
  const std::unique_ptr<ITEMIDLIST, ItemListDeleter> chosen(SHBrowseForFolderW(&info));
  if (!chosen) return std::nullopt;
  // Not cut at MAX_PATH: a folder deep in an unpacked archive has a longer path, which
  // SHGetPathFromIDListW would refuse (and the choice would read as a cancel).
  std::wstring path(kLongestPath, L'\0');
  if (!SHGetPathFromIDListEx(chosen.get(), path.data(), static_cast<DWORD>(path.size()),
                             GPFIDL_DEFAULT))
    return std::nullopt;
  path.resize(path.find(L'\0'));
  // Wine's shell cuts the path at MAX_PATH and says it succeeded: a cut path names no folder, or
  // another one, and is not taken.
  if (path.size() >= MAX_PATH - 1) {
    const DWORD attributes = GetFileAttributesW(systemPath(toUtf8(path)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return std::nullopt;
  }
  return toUtf8(path);
}

}  // namespace grimlode::ui
