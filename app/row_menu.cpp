#include "app/row_menu.h"

#include <windows.h>

#include <string_view>

#include "platform/win32/system_path.h"
#include "platform/win32/utf16.h"
#include "ui/dialogs.h"

namespace grimlode {

RowAction chooseRowAction(const ui::Form& owner, const ui::MenuPlace& place) {
  ui::PopupMenu menu;
  // The item ids are the enum's own values, Open as 1 up to HexEdit as 4, which is why the result
  // of choose() can be cast straight back. None is 0 and is not an item.
  menu.add(static_cast<unsigned>(RowAction::Open), kOpenItemText);
  menu.add(static_cast<unsigned>(RowAction::ShowInExplorer), kShowInExplorerItemText);
  menu.add(static_cast<unsigned>(RowAction::CopyPath), kCopyPathItemText);
  menu.add(static_cast<unsigned>(RowAction::HexEdit), kHexEditItemText);
  menu.setDefault(static_cast<unsigned>(RowAction::Open));
  return static_cast<RowAction>(menu.choose(owner, place));
}

namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";

// "\\?\C:\x" as "C:\x" and "\\?\UNC\server\share" as "\\server\share".
std::wstring withoutExtendedPrefix(const std::wstring& path) {
  if (path.starts_with(kExtendedUncPrefix)) return L"\\\\" + path.substr(kExtendedUncPrefix.size());
  if (path.starts_with(kExtendedPrefix)) return path.substr(kExtendedPrefix.size());
  return path;
}

}  // namespace

std::string explorerPath(const std::string& path) {
  // Explorer takes its argument from its own current folder, and no "/" and no relative
  // "D:models": the full path, with backslashes, as the walk's calls resolve it.
  const std::wstring full = withoutExtendedPrefix(systemPath(path));
  if (full.size() < MAX_PATH) return toUtf8(full);
  // Explorer selects nothing past 260 characters: the short form of the same path, where the
  // volume keeps short names and it fits.
  const std::wstring extended = systemPath(toUtf8(full));
  std::wstring shortPath(extended.size() + 1, L'\0');
  const DWORD length =
      GetShortPathNameW(extended.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  if (length > 0 && length < shortPath.size()) {
    shortPath.resize(length);
    shortPath = withoutExtendedPrefix(shortPath);
    if (shortPath.size() < MAX_PATH) return toUtf8(shortPath);
  }
  return toUtf8(full);
}

void showInExplorer(ProcessLauncher& launcher, const std::string& path, const ui::Form& owner) {
  // Explorer's own syntax; the quotes keep a path with commas or blanks whole.
  const LaunchOutcome outcome =
      launcher.startWindowsProgram("explorer.exe", "/select,\"" + explorerPath(path) + "\"", 1);
  if (!outcome.started)
    ui::showNotice(owner,
                   "Не удалось запустить Проводник Windows (explorer.exe), код ошибки " +
                       std::to_string(outcome.systemError) + ".",
                   "Показать в Проводнике");
}

}  // namespace grimlode
