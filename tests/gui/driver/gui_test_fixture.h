// Base of the GUI tests: a fresh current folder per test, and the program started in it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "main_window_controls.h"
#include "program_under_test.h"
#include "wide_text.h"
#include "work_folder.h"

namespace grimlode::gui_test {

inline constexpr std::wstring_view kSavedFolderFile = L"SAV.TXT";

// "SAV.TXT" holding `folder`: in the ANSI code page where it holds the text, else UTF-8 after a
// byte order mark.
inline std::string savedFolderFile(const std::string& folder) {
  const std::string line = folder + "\r\n";
  const std::string ansi = encodeCodePage(line, GetACP());
  return decodeCodePage(ansi, GetACP()) == line ? ansi : "\xEF\xBB\xBF" + line;
}

// Names a parameterised test after the `name` of its case.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& test) {
  return test.param.name;
}

class GrimlodeTest : public ::testing::Test {
 protected:
  // Starts a run that shows the main window, and finds its controls.
  void startMainWindow(std::wstring_view arguments = {},
                       std::chrono::milliseconds timeout = kStartTimeout);
  // Starts the program and waits for nothing.
  ProgramUnderTest& startProgram(std::wstring_view arguments = {});
  // Closes the main window and returns the exit code.
  DWORD closeProgram() { return program->closeMainWindow(); }

  std::optional<std::string> savedFile() const { return folder.readFile(kSavedFolderFile); }
  void writeSavedFile(std::string_view bytes) const { folder.writeFile(kSavedFolderFile, bytes); }

  WorkFolder folder;
  std::optional<ProgramUnderTest> program;
  HWND mainWindow = nullptr;
  MainWindowControls controls;
};

}  // namespace grimlode::gui_test
