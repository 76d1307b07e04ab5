// TClassMainForm_8B3AC3C: the main window with its controls, the remembered folder and the
// blocks the scan uses. Members are declared in the order they are created.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"
#include "app/saved_lines_file.h"
#include "core/one_file_cache.h"
#include "core/value.h"
#include "infowin/information_window.h"
#include "platform/win32/win32_files.h"
#include "platform/win32/win32_services.h"
#include "session/scan_session_win32.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/clipboard.h"
#include "ui/dialogs.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/log_view.h"
#include "ui/status_bar.h"
#include "ui/taskbar_progress.h"
#include "ui/text_finder.h"
#include "ui/timer.h"

namespace grimlode {

inline constexpr char kSavedFolderFileName[] = "SAV.TXT";

class TClassMainForm_8B3AC3C {
 public:
  // Builds every window and control; meant to run while event delivery is off.
  TClassMainForm_8B3AC3C();
  TClassMainForm_8B3AC3C(const TClassMainForm_8B3AC3C&) = delete;
  TClassMainForm_8B3AC3C& operator=(const TClassMainForm_8B3AC3C&) = delete;

  // The system services the blocks use; they hold no window and come before the first form.
  Win32FileOpener FileService;
  Win32FolderLister FolderService;
  Win32ProcessLauncher ProgramStarter;
  MessageBoxNotices FileMessages;
  // A scan's files, read ahead of its statistics run on two threads from the walk's first path
  // on (as grimlode-cli.exe reads them), each served at its turn only while its path still
  // names a file; and read once: counting and describing a file share that read. Used by the
  // scan's worker thread only.
  ScanReads ScanReadsAhead{FileService,
                           [this](const std::string& path) { return FileService.namesAFile(path); },
                           {.window = 16384}};
  OneFileCache ScanFiles{ScanReadsAhead};

  ui::Form MainForm;
  // The close query's answer: 0 lets the window close.
  static constexpr int CloseAnswer = 0;
  ui::Edit FolderEdit;
  ui::Button BrowseButton;
  ui::FolderBrowser FolderBrowse{"Select Object"};
  ui::Button FillButton;
  ui::Label FolderLabel;
  ui::ListBox FileListBox;
  // Built in the constructor once the main window exists, since its window belongs to it.
  std::optional<TClassChildFormEx_8B2DC60> InfoWindowBlock;
  SavedLinesFile SavedFolder{kSavedFolderFileName};
  // The last line 0 of SavedFolder seen at a refresh of the folder edit; nothing before.
  std::optional<std::string> FolderSource;
  ui::Label StatisticsLabel;
  // The log: a view of our own that holds a log of any length (ui/log_view.h).
  ui::LogView LogMemo;
  // Ctrl+F, F3 and Shift+F3 in the main window search the log, also while a scan adds to it.
  ui::TextFinder LogFind{MainForm, LogMemo};
  // Full paths of the found files; row i of FileListBox stands for FoundFiles[i].
  std::vector<std::string> FoundFiles;
  // The blocks of the scan raise their notices through Scan (declared below, so that it stops
  // before they go; they only keep the reference until then).
  TClassMultiElementEx_8B4FC04 StatisticsBlock{ScanFiles, Scan};
  ui::Timer SelectionTimer;
  // The row seen at the last change; the null value until the first tick.
  Value SelectionMonitor;
  ui::StatusBar StatusBar;
  TClassMultiElementEx_8B5C560 DescriptionBlock{ScanFiles, Scan};
  ui::CheckBox FullLogCheck;
  // The folder walk and the statistics run, on a worker thread, and the log they write in
  // LogMemo. Declared after the blocks and services its worker uses, so that a scan still
  // running stops, and its worker ends, before they go (the program ends without destroying it
  // when a worker is stuck in a file call; see main.cpp).
  // Its folders are listed ahead on two threads, as grimlode-cli.exe lists them, and its files
  // read ahead through ScanReadsAhead.
  ScanSession Scan{MainForm,
                   LogMemo,
                   FolderService,
                   StatisticsBlock,
                   DescriptionBlock,
                   [this] { ScanFiles.endStep(); },
                   {.listingThreads = 2, .readsAhead = &ScanReadsAhead}};
  // A scan's progress on the taskbar button, where the status bar may not show it.
  ui::TaskbarProgress ScanProgressButton;

  // The first command-line parameter, which may name a folder; set before the start.
  std::string FolderParameter;

  // Start: load "SAV.TXT" and show its line 0 in the folder edit; then the folder named on the
  // command line, once found, is chosen as "Выбор " chooses one, unless the folder has been
  // changed meanwhile.
  void onStart();
  // Close query: save "SAV.TXT"; the answer is always CloseAnswer.
  int onCloseQuery();
  // "Выбор ": choose a folder, then refresh the folder edit.
  void onBrowseClicked();
  // A folder dropped on the window, or a dropped file's folder, is chosen as "Выбор " chooses
  // one; nothing is scanned or opened.
  void onItemDropped(const ui::DroppedItem& item);
  // "Заполнить спмсок": empty the log and both lists, then start a scan of the folder of the
  // edit (a running one stops): the walk, then the statistics run over what was found.
  void onFillClicked();
  // Esc: a running scan stops, writing what it counted so far.
  void onEscape();
  // Double click on the file list, or Enter on it: open the current row's file in the
  // information window.
  void onListDoubleClick();
  // Ctrl+C on the file list: the current row's full path to the clipboard.
  void onListCopy();
  // The shortcut menu of a row (right click, Shift+F10, the menu key): open it in the
  // information window, show it in Explorer, copy its path, or start the hex editor on it.
  void onListContextMenu(const ui::MenuPlace& place);
  // Every 1000 ms: show the full path of a newly selected row in the status bar.
  void onSelectionTick();
  // Keys wherever the focus is: find in the log; F5 as "Заполнить спмсок", also during a scan;
  // Ctrl+A in the log selects all of it. True when the key did one of these.
  bool onShortcutKey(const ui::KeyPress& key);

 private:
  // The rows of the paths a scan found.
  void addFoundFiles(std::vector<std::string>& paths);
  // The status bar goes back to its rule: the text it had before the scan; the selected row's
  // path at the next tick.
  void scanEnded();
  // Shows a running scan's progress on the taskbar button, and in the status bar while it
  // exists and shows no path of a row selected during the scan.
  void showProgress(const ScanProgress& progress);

  // The last path the status bar showed for a selected row.
  std::string selectedPathShown_;
  // The status bar shows a progress text (not a path).
  bool progressInBar_ = false;
  // A row selected during the running scan has shown its path: progress leaves the bar alone.
  bool pathShownDuringScan_ = false;

  // The folder edit takes line 0 of SavedFolder, or the last one seen when there is none.
  void refreshFolderEdit();
  // The folder becomes the search folder as a confirmed "Выбор " makes it.
  void chooseFolder(const std::string& folder);
  // The found-files entry of the file list's current row; nothing when no row is selected.
  std::optional<std::string> currentRowPath() const;
};

}  // namespace grimlode
