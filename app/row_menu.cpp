/*
 * Offers the actions for a found file and carries out the Explorer one. chooseRowAction only
 * reports the choice, so acting on it is left to its caller.
 */
#include "app/row_menu.h"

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

void showInExplorer(ProcessLauncher& launcher, const std::string& path, const ui::Form& owner) {
  // Explorer's own syntax; the quotes keep a path with commas or blanks whole.
  const LaunchOutcome outcome =
      launcher.startWindowsProgram("explorer.exe", "/select,\"" + path + "\"", 1);
  if (!outcome.started)
    ui::showNotice(owner,
                   "Не удалось запустить Проводник Windows (explorer.exe), код ошибки " +
                       std::to_string(outcome.systemError) + ".",
                   "Показать в Проводнике");
}

}  // namespace grimlode
