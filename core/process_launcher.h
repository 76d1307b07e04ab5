// Starts another program; the Windows build starts it with CreateProcessW.
#pragma once

#include <string>
#include <string_view>

namespace grimlode {

// What became of a start.
struct LaunchOutcome {
  bool started = false;
  // Nothing of that name was found where it was looked for (else it was found and failed).
  bool notFound = false;
  // The system's error code when the start failed.
  unsigned long systemError = 0;
  // For a program named without a folder, the folder it is looked for in first: the running
  // program's own folder (set when the start failed).
  std::string programFolder;
};

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // commandLine is UTF-8; the program named first is looked for in the running program's
  // folder, the system folders, then the search path, never in the current folder (unless it is
  // the program's own). showCode is the window show code (1: normal).
  virtual LaunchOutcome start(const std::string& commandLine, int showCode) = 0;
  // A program of the Windows folder (such as "explorer.exe"), started from there by its full
  // path and never looked for anywhere else; `arguments` follow it on its command line.
  virtual LaunchOutcome startWindowsProgram(std::string_view program, const std::string& arguments,
                                            int showCode) = 0;
};

// One command-line argument quoted so that it reaches the program as exactly one argument,
// whatever blanks or quotes it holds (the rules the C runtime uses to split a command line).
std::string quoteArgument(const std::string& argument);

}  // namespace grimlode
