#include "app/main_form.h"

#include "app/command_line_folder.h"
#include "app/row_menu.h"
#include "core/dropped_item.h"
#include "core/folder_scan.h"
#include "infowin/hex_editor.h"
#include "ui/application.h"

namespace grimlode {
namespace {

const ui::FontSpec kControlFont{};  // "MS Sans Serif", size 8, regular, black

// What a running scan is doing, for the status bar.
std::string progressText(const ScanProgress& progress) {
  const std::string hint = "   (Esc - остановить)";
  if (progress.walking)
    return "Поиск файлов OGF: найдено " + std::to_string(progress.found) + ", просмотрено папок " +
           std::to_string(progress.folders) + hint;
  return "Подсчёт типов: " + std::to_string(progress.handled) + " из " +
         std::to_string(progress.found) + hint;
}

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
  ScanProgressButton.attach(MainForm);

  // The blocks run on the scan's worker and write into its log.
  StatisticsBlock.onEvent1 = [this](const std::string& line) { Scan.addLogEntry(line); };
  DescriptionBlock.onEvent1 = [this](const std::string& text) { Scan.addLogEntry(text); };

  MainForm.onStart = [this] { onStart(); };
  MainForm.onCloseQuery = [this] { return onCloseQuery() == 0; };
  // Logoff and shutdown end the program without a close: the folder is kept as the close keeps
  // it, already when the end is asked about (a forced end can come before the end is told), and
  // at the end the scan stops as at a close, without waiting for it.
  MainForm.onSessionEndQuery = [this] { SavedFolder.save(); };
  MainForm.onSessionEnd = [this] { onCloseQuery(); };
  MainForm.onEscapeKey = [this] { onEscape(); };
  MainForm.onShortcutKey = [this](const ui::KeyPress& key) { return onShortcutKey(key); };
  FolderEdit.onChange = [this](const std::string& text) { SavedFolder.setText(text); };
  BrowseButton.onClick = [this] { onBrowseClicked(); };
  MainForm.onDrop = [this](const ui::DroppedItem& item) { onItemDropped(item); };
  MainForm.acceptDrops();
  FillButton.onClick = [this] { onFillClicked(); };
  FileListBox.onDoubleClick = [this] { onListDoubleClick(); };
  FileListBox.onEnterKey = [this] { onListDoubleClick(); };
  FileListBox.onCopyKey = [this] { onListCopy(); };
  FileListBox.onContextMenu = [this](const ui::MenuPlace& place) { onListContextMenu(place); };
  SelectionTimer.onTick = [this] { onSelectionTick(); };
  SelectionTimer.start(MainForm, 1000);
  // Read by the scan for every file: a tick during a scan counts from its next file on.
  FullLogCheck.onClick = [this] { Scan.setFullLog(FullLogCheck.checked()); };
  // What the scan shows besides its log, in the order it comes.
  Scan.onFound = [this](std::vector<std::string>& paths) { addFoundFiles(paths); };
  Scan.onProgress = [this](const ScanProgress& progress) { showProgress(progress); };
  // The window stays enabled under the box. Esc stops the scan wherever the focus is while the
  // box is open: in the box too.
  Scan.onNotice = [this](const std::string& path) {
    const ui::EscapeFromBoxes escapeStopsTheScan(MainForm);
    FileMessages.fileNameNotFound(path);
  };
  Scan.onEnded = [this] { scanEnded(); };

  MainForm.enableTabNavigation();
}

void TClassMainForm_8B3AC3C::onStart() {
  SavedFolder.load();
  refreshFolderEdit();
  if (FolderParameter.empty()) return;
  // After "SAV.TXT" has been read, which would replace it. The window shows the remembered
  // folder meanwhile; a folder the user has chosen or typed by then is not replaced.
  const std::string shownMeanwhile = FolderEdit.text();
  // Beside the window thread: on a share that does not answer, finding out whether
  // FolderParameter names a folder takes as long as the share.
  Scan.callBeside([this, parameter = FolderParameter, shownMeanwhile] {
    std::optional<std::string> folder = folderNamedBy(parameter);
    if (!folder) return std::function<void()>();
    return std::function<void()>([this, folder = std::move(*folder), shownMeanwhile] {
      if (FolderEdit.text() == shownMeanwhile) chooseFolder(folder);
    });
  });
}

int TClassMainForm_8B3AC3C::onCloseQuery() {
  SavedFolder.save();
  // The program ends without waiting for the scan's remaining files; no box opens any more.
  Scan.stop(ScanStop::Silent);
  ScanProgressButton.clear();
  return CloseAnswer;
}

void TClassMainForm_8B3AC3C::onBrowseClicked() {
  if (std::optional<std::string> folder = FolderBrowse.browse(MainForm)) {
    SavedFolder.setText(*folder);
  }
  refreshFolderEdit();
}

void TClassMainForm_8B3AC3C::onItemDropped(const ui::DroppedItem& item) {
  chooseFolder(folderOfDroppedItem(item.path, item.isFolder));
}

void TClassMainForm_8B3AC3C::onFillClicked() {
  FileListBox.clear();
  FoundFiles.clear();
  // Row numbers of the last list mean nothing in the new one: the next tick shows the path of
  // whatever row is selected then, even if it has the same number as before.
  SelectionMonitor = Value();
  pathShownDuringScan_ = false;
  // Empties the log; returns at once.
  Scan.start(FolderEdit.text(), FullLogCheck.checked());
}

void TClassMainForm_8B3AC3C::onEscape() {
  if (Scan.active()) Scan.stop(ScanStop::Report);
}

bool TClassMainForm_8B3AC3C::onShortcutKey(const ui::KeyPress& key) {
  if (LogFind.handleKey(key)) return true;
  if (key.key == VK_F5 && !key.control && !key.shift) {
    // Held down, it would start the scan anew at every repeat.
    if (!key.repeat) onFillClicked();
    return true;
  }
  if (key.key == 'A' && key.control && !key.shift && LogMemo.hasFocus()) {
    LogMemo.selectAll();
    return true;
  }
  return false;
}

void TClassMainForm_8B3AC3C::showProgress(const ScanProgress& progress) {
  if (progress.walking) {
    ScanProgressButton.showUnknownAmount();
  } else {
    ScanProgressButton.showPart(progress.handled, progress.found);
  }
  // The bar comes into being with the first path shown, not with a progress text.
  if (!StatusBar.exists() || pathShownDuringScan_) return;
  StatusBar.setText(progressText(progress));
  progressInBar_ = true;
}

void TClassMainForm_8B3AC3C::addFoundFiles(std::vector<std::string>& paths) {
  // Redrawing after every row would cost milliseconds each.
  FileListBox.setRedraw(false);
  FileListBox.makeRoomFor(paths.size());
  for (std::string& path : paths) {
    FileListBox.add(fileNameWithoutExtension(path));
    FoundFiles.push_back(std::move(path));
  }
  FileListBox.setRedraw(true);
}

void TClassMainForm_8B3AC3C::scanEnded() {
  ScanProgressButton.clear();
  // The bar shows again the path it showed before the scan, until a tick finds a selected row.
  if (progressInBar_) StatusBar.setText(selectedPathShown_);
  progressInBar_ = false;
  pathShownDuringScan_ = false;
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

void TClassMainForm_8B3AC3C::onListContextMenu(const ui::MenuPlace& place) {
  // The row's path as the menu opens: what the list does meanwhile does not change the file.
  const std::optional<std::string> path = currentRowPath();
  if (!path) return;
  switch (chooseRowAction(MainForm, place)) {
    case RowAction::Open:
      InfoWindowBlock->doOpen(*path);
      break;
    case RowAction::ShowInExplorer:
      showInExplorer(ProgramStarter, *path, MainForm);
      break;
    case RowAction::CopyPath:
      ui::copyToClipboard(MainForm, *path);
      break;
    case RowAction::HexEdit:
      tellIfHexEditorNotStarted(ProgramStarter.start(hexEditorCommandLine(*path), 1), MainForm);
      break;
    case RowAction::None:
      break;
  }
}

void TClassMainForm_8B3AC3C::onSelectionTick() {
  // Also while a scan runs and under its notice box: a row selected then shows its path, which
  // the scan's progress leaves in place.
  const Value row(FileListBox.currentRow());
  if (row == SelectionMonitor) return;
  SelectionMonitor = row;
  const int index = row.toInteger();
  if (index >= 0 && static_cast<std::size_t>(index) < FoundFiles.size()) {
    selectedPathShown_ = FoundFiles[static_cast<std::size_t>(index)];
    StatusBar.setText(selectedPathShown_);
    progressInBar_ = false;
    pathShownDuringScan_ = Scan.active();
  }
}

void TClassMainForm_8B3AC3C::chooseFolder(const std::string& folder) {
  SavedFolder.setText(folder);
  refreshFolderEdit();
}

void TClassMainForm_8B3AC3C::refreshFolderEdit() {
  if (std::optional<std::string> line0 = SavedFolder.line(0)) FolderSource = std::move(line0);
  // Setting the text fires the change event, which makes SavedFolder the edit's text.
  FolderEdit.setText(FolderSource.value_or(""));
}

}  // namespace grimlode
