// The Windows program's notices and process starts: the owner-less "File name not found!" box
// and CreateProcessW.
#pragma once

#include <string>

#include "core/file_access.h"
#include "core/process_launcher.h"

namespace grimlode {

class MessageBoxNotices : public FileNotices {
 public:
  // Text "File name not found!", caption "File stream Error", one OK button, no owner window.
  void fileNameNotFound(const std::string& path) override;
};

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  // CreateProcessW with the program named first on the command line looked for beside the
  // running program, in the system folder, the Windows folder and the PATH's full folders, in
  // that order: never in the current folder (unless it is the program's own).
  LaunchOutcome start(const std::string& commandLine, int showCode) override;
  // CreateProcessW with the full path in the Windows folder as the application name: a program
  // of the same name in the program's folder or the current folder is never started instead.
  LaunchOutcome startWindowsProgram(std::string_view program, const std::string& arguments,
                                    int showCode) override;
};

}  // namespace grimlode
