// TClassMainForm_8B3AC3C: the main window with its controls, the remembered folder and the
// blocks the scan uses. Members are declared in the order they are created.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"
#include "app/message_box_notices.h"
#include "app/saved_lines_file.h"
#include "platform/win32/win32_files.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/dialogs.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/memo.h"
#include "ui/status_bar.h"
#include "ui/timer.h"

namespace grimlode {

inline constexpr char kSavedFolderFileName[] = "SAV.TXT";

// Stands for the information window until that window is built.
struct InfoWindowPlaceholder {};

class TClassMainForm_8B3AC3C {
 public:
  // Builds every window and control; meant to run while event delivery is off.
  TClassMainForm_8B3AC3C();
  TClassMainForm_8B3AC3C(const TClassMainForm_8B3AC3C&) = delete;
  TClassMainForm_8B3AC3C& operator=(const TClassMainForm_8B3AC3C&) = delete;

  ui::Form MainForm;
  // The close query's answer: 0 lets the window close.
  static constexpr int CloseAnswer = 0;
  ui::Edit FolderEdit;
  ui::Button BrowseButton;
  ui::FolderBrowser FolderBrowse{"Select Object"};
  ui::Button FillButton;
  ui::Label FolderLabel;
  ui::ListBox FileListBox;
  InfoWindowPlaceholder InfoWindowBlock;
  SavedLinesFile SavedFolder{kSavedFolderFileName};
  // The last line 0 of SavedFolder seen at a refresh of the folder edit; nothing before.
  std::optional<std::string> FolderSource;
  ui::Label StatisticsLabel;
  ui::Memo LogMemo;
  // Full paths of the found files; row i of FileListBox stands for FoundFiles[i].
  std::vector<std::string> FoundFiles;
  Win32FileOpener FileService;
  MessageBoxNotices FileMessages;
  TClassMultiElementEx_8B4FC04 StatisticsBlock{FileService, FileMessages};
  ui::Timer SelectionTimer;
  ui::StatusBar StatusBar;
  TClassMultiElementEx_8B5C560 DescriptionBlock{FileService, FileMessages};
  ui::CheckBox FullLogCheck;

  // Start: load "SAV.TXT" and show its line 0 in the folder edit.
  void onStart();
  // Close query: save "SAV.TXT"; the answer is always CloseAnswer.
  int onCloseQuery();
  // "Выбор ": choose a folder, then refresh the folder edit.
  void onBrowseClicked();
  // "Заполнить спмсок": scan the folder of the edit (not wired yet).
  void onFillClicked();
  // Double click on the file list: open the current row's file (not wired yet).
  void onListDoubleClick();
  // Every 1000 ms: follow the selected row (not wired yet).
  void onSelectionTick();

 private:
  // The folder edit takes line 0 of SavedFolder, or the last one seen when there is none.
  void refreshFolderEdit();
};

}  // namespace grimlode
