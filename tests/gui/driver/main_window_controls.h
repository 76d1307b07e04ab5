// The controls of the program's main window, found by their kind and text as a user finds them.
#pragma once

#include <windows.h>

#include <string_view>

namespace grimlode::gui_test {

// The texts the main window shows.
inline constexpr std::string_view kFolderLabelText = "Каталог для поиска ";
inline constexpr std::string_view kStatisticsLabelText = "Статистика";
inline constexpr std::string_view kBrowseButtonText = "Выбор ";
inline constexpr std::string_view kFillButtonText = "Заполнить спмсок";
inline constexpr std::string_view kFullLogCheckText = "Полный лог";
// The window class of the log's view; it answers an edit's messages.
inline constexpr char kLogViewClassName[] = "GrimlodeLogView";

struct MainWindowControls {
  HWND folderLabel = nullptr;
  HWND folderEdit = nullptr;
  HWND browseButton = nullptr;
  HWND fileListBox = nullptr;
  HWND statisticsLabel = nullptr;
  HWND logMemo = nullptr;
  HWND fillButton = nullptr;
  HWND fullLogCheck = nullptr;
};

// Raises DriverError naming the first control that is missing.
MainWindowControls findMainWindowControls(HWND mainWindow);
// The status bar, or null while there is none.
HWND findStatusBar(HWND mainWindow);

}  // namespace grimlode::gui_test
