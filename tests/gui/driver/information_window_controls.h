// The program's information window (a top-level window with an empty caption) and its controls,
// found by kind and place as a user finds them.
#pragma once

#include <windows.h>

#include <chrono>
#include <string_view>

#include "program_under_test.h"

namespace grimlode::gui_test {

inline constexpr std::string_view kInfoLabelText = "Информация";
inline constexpr std::string_view kHexEditButtonText = "Hex Edit";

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
