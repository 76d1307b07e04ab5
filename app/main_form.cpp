#include "app/main_form.h"

#include "analysis/statistics_run.h"
#include "core/dropped_item.h"
#include "core/folder_scan.h"
#include "core/shown_text.h"

namespace grimlode {
namespace {

const ui::FontSpec kControlFont{};  // "MS Sans Serif", size 8, regular, black

}  // namespace

TClassMainForm_8B3AC3C::TClassMainForm_8B3AC3C() {
  MainForm.create({20, 105, 698, 428}, "Grimlode  v0.03 ");
  MainForm.setIcon(L"ICON0");
  MainForm.setFont(kControlFont);

  // Windows are created in the order that gives the focus order: the buttons, the labels and
  // the check box first, then the log, the list box and the edit.
  BrowseButton.create(MainForm, {393, 18, 55, 20}, "Выбор ");
  FillButton.create(MainForm, {2, 371, 111, 20}, "Заполнить спмсок");
  FolderLabel.create(MainForm, {83, 21, 108, 17}, "Каталог для поиска ");
  StatisticsLabel.create(MainForm, {240, 65, 62, 17}, "Статистика");
  FullLogCheck.create(MainForm, {180, 370, 120, 20}, "Полный лог");
  LogMemo.create(MainForm, {235, 100, 430, 240});
  FileListBox.create(MainForm, {17, 49, 189, 288});
  FileListBox.setHorizontalExtent(200);
  InfoWindowBlock.emplace(FileService, FileMessages, ProgramStarter);
  FolderEdit.create(MainForm, {194, 17, 188, 20}, "");
  StatusBar.attach(MainForm);

  StatisticsBlock.onEvent1 = [this](const std::string& line) { addLogEntry(line); };
  DescriptionBlock.onEvent1 = [this](const std::string& text) { addLogEntry(text); };
  FileMessages.beforeModal = [this] { showPendingOutput(); };

  MainForm.onStart = [this] { onStart(); };
  MainForm.onCloseQuery = [this] { return onCloseQuery() == 0; };
  FolderEdit.onChange = [this](const std::string& text) { SavedFolder.setText(text); };
  BrowseButton.onClick = [this] { onBrowseClicked(); };
  MainForm.onDrop = [this](const ui::DroppedItem& item) { onItemDropped(item); };
  MainForm.acceptDrops();
  FillButton.onClick = [this] { onFillClicked(); };
  FileListBox.onDoubleClick = [this] { onListDoubleClick(); };
  FileListBox.onEnterKey = [this] { onListDoubleClick(); };
  FileListBox.onCopyKey = [this] { onListCopy(); };
  SelectionTimer.onTick = [this] { onSelectionTick(); };
  SelectionTimer.start(MainForm, 1000);

  MainForm.enableTabNavigation();
}

void TClassMainForm_8B3AC3C::onStart() {
  SavedFolder.load();
  refreshFolderEdit();
}

int TClassMainForm_8B3AC3C::onCloseQuery() {
  SavedFolder.save();
  return CloseAnswer;
}

void TClassMainForm_8B3AC3C::onBrowseClicked() {
  if (std::optional<std::string> folder = FolderBrowse.browse(MainForm)) {
    SavedFolder.setText(*folder);
  }
  refreshFolderEdit();
}

void TClassMainForm_8B3AC3C::onItemDropped(const ui::DroppedItem& item) {
  SavedFolder.setText(folderOfDroppedItem(item.path, item.isFolder));
  refreshFolderEdit();
}

void TClassMainForm_8B3AC3C::onFillClicked() {
  LogMemo.clear();
  pendingLog_.clear();
  FileListBox.clear();
  FoundFiles.clear();
  // Row numbers of the last list mean nothing in the new one: the next tick shows the path of
  // whatever row is selected then, even if it has the same number as before.
  SelectionMonitor = Value();

  FileListBox.setRedraw(false);
  ScanCallbacks found;
  found.found = [this](const std::string& path) {
    FoundFiles.push_back(path);
    FileListBox.add(fileNameWithoutExtension(path));
  };
  const bool searched = scanFolder(FolderService, FolderEdit.text(), found).has_value();
  if (searched) {
    StatisticsRun run{StatisticsBlock, DescriptionBlock, [this] { return FullLogCheck.checked(); },
                      [this](const std::string& entry) { addLogEntry(entry); },
                      [this] { ScanFiles.endStep(); }};
    run.run(static_cast<std::size_t>(FileListBox.count()), FoundFiles);
  }
  showPendingOutput();
}

void TClassMainForm_8B3AC3C::addLogEntry(const std::string& entry) {
  pendingLog_ += shortenLongLines(entry);
  pendingLog_ += "\r\n";
}

void TClassMainForm_8B3AC3C::showPendingOutput() {
  FileListBox.setRedraw(true);
  if (pendingLog_.empty()) return;
  // Setting the whole text is much faster than a replacement at the end; the log is empty
  // after the scan cleared it unless the user typed into it under a notice box.
  if (LogMemo.isEmpty()) {
    LogMemo.setText(pendingLog_);
  } else {
    LogMemo.append(pendingLog_);
  }
  pendingLog_.clear();
}

std::optional<std::string> TClassMainForm_8B3AC3C::currentRowPath() const {
  const int row = FileListBox.currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= FoundFiles.size()) return std::nullopt;
  return FoundFiles[static_cast<std::size_t>(row)];
}

void TClassMainForm_8B3AC3C::onListDoubleClick() {
  if (const std::optional<std::string> path = currentRowPath()) InfoWindowBlock->doOpen(*path);
}

void TClassMainForm_8B3AC3C::onListCopy() {
  if (const std::optional<std::string> path = currentRowPath())
    ui::copyToClipboard(MainForm, *path);
}

void TClassMainForm_8B3AC3C::onSelectionTick() {
  const Value row(FileListBox.currentRow());
  if (row == SelectionMonitor) return;
  SelectionMonitor = row;
  const int index = row.toInteger();
  if (index >= 0 && static_cast<std::size_t>(index) < FoundFiles.size()) {
    StatusBar.setText(FoundFiles[static_cast<std::size_t>(index)]);
  }
}

void TClassMainForm_8B3AC3C::refreshFolderEdit() {
  if (std::optional<std::string> line0 = SavedFolder.line(0)) FolderSource = std::move(line0);
  // Setting the text fires the change event, which makes SavedFolder the edit's text.
  FolderEdit.setText(FolderSource.value_or(""));
}

}  // namespace grimlode
