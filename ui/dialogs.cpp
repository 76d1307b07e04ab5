#include "ui/dialogs.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <memory>

#include "platform/win32/utf16.h"
#include "ui/form.h"

namespace grimlode::ui {
namespace {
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
  wchar_t path[MAX_PATH + 1] = {};
  if (!SHGetPathFromIDListW(chosen.get(), path)) return std::nullopt;
  return toUtf8(path);
}

}  // namespace grimlode::ui
