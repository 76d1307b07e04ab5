// The program's information window (a top-level window with an empty caption) and its controls,
// found by kind and place as a user finds them.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>

#include "program_under_test.h"

namespace grimlode::gui_test {

inline constexpr std::string_view kInfoLabelText = "Информация";
inline constexpr std::string_view kHexEditButtonText = "Hex Edit";

// The notice when "Hex Edit" finds no hexed.exe: where it was looked for, in order. Its caption
// is the button's text.
inline std::string hexEditorNotFoundText(const std::string& programFolder) {
  return "Не найден редактор hexed.exe.\r\n"
         "\r\n"
         "Редактор ищется по порядку:\r\n"
         "- в каталоге программы: " +
         programFolder +
         "\r\n"
         "- в системных каталогах Windows\r\n"
         "- в каталогах из переменной PATH\r\n"
         "\r\n"
         "Положите hexed.exe в каталог программы.";
}

struct InformationWindowControls {
  HWND hexMemo = nullptr;
  HWND charMemo = nullptr;
  HWND infoLabel = nullptr;
  HWND descriptionMemo = nullptr;
  HWND hexEditButton = nullptr;
};

// The visible information window of the program, or null.
HWND findInformationWindow(const ProgramUnderTest& program);
HWND waitForInformationWindow(const ProgramUnderTest& program,
                              std::chrono::milliseconds timeout = kDialogTimeout);
// Raises DriverError naming the first control that is missing.
InformationWindowControls findInformationWindowControls(HWND window);

}  // namespace grimlode::gui_test
