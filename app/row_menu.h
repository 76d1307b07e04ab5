// The shortcut menu of the file list's rows: what a user does with a found file.
#pragma once

#include <string>
#include <string_view>

#include "core/process_launcher.h"
#include "ui/form.h"
#include "ui/popup_menu.h"

namespace grimlode {

enum class RowAction { None, Open, ShowInExplorer, CopyPath, HexEdit };

// The items, in menu order. "&" marks the letter that chooses an item; after the tab, the key
// that does the same in the list.
inline constexpr std::string_view kOpenItemText = "&Информация о файле\tEnter";
inline constexpr std::string_view kShowInExplorerItemText = "Показать в &Проводнике";
inline constexpr std::string_view kCopyPathItemText = "&Копировать путь\tCtrl+C";
inline constexpr std::string_view kHexEditItemText = "&Hex Edit";

// Shows the menu at `place`, "Информация о файле" in bold as what a double click does, and
// waits for the choice.
RowAction chooseRowAction(const ui::Form& owner, const ui::MenuPlace& place);

// The path Explorer is given for a row's path: full (a relative path is taken from the current
// folder, as the walk takes it), with backslashes; past 260 characters its short form when that
// fits.
std::string explorerPath(const std::string& path);

// Explorer's window of the file's folder with the file selected. When Explorer cannot be
// started, a notice owned by `owner` says so.
void showInExplorer(ProcessLauncher& launcher, const std::string& path, const ui::Form& owner);

}  // namespace grimlode
