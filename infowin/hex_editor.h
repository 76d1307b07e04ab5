// The external hex editor: its command line, and what the user is told when it does not start.
#pragma once

#include <string>
#include <string_view>

#include "core/process_launcher.h"

namespace grimlode {

inline constexpr std::string_view kHexEditorProgram = "hexed.exe";
// The caption of the notice: the name of the button and of the menu item that start it.
inline constexpr std::string_view kHexEditorNoticeCaption = "Hex Edit";

// "hexed.exe" and the file's path, quoted so that it stays one argument.
std::string hexEditorCommandLine(const std::string& path);

// The notice for a start that failed: that hexed.exe was not found (or did not start), and
// where it is looked for, in order.
std::string hexEditorNotStartedText(const LaunchOutcome& outcome);

}  // namespace grimlode
