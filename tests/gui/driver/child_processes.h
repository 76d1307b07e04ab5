// Programs that the program under test starts, found by their parent and read from outside.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace grimlode::gui_test {

struct ChildProcess {
  DWORD id = 0;
  std::wstring exeName;      // the file name of its exe, as the system lists it
  std::wstring commandLine;  // as it was started
};

// The running processes that the process `parentId` started.
std::vector<ChildProcess> childProcessesOf(DWORD parentId);

// Ends, when the owner goes, every process that `parentId` started whose command line holds
// `commandLinePart`: what the program started for a test goes with the test. (Wine may start
// its desktop process, "explorer.exe /desktop", from the program too: that one must stay.)
class ChildProcessesEnder {
 public:
  ChildProcessesEnder(DWORD parentId, std::wstring commandLinePart)
      : parentId_(parentId), commandLinePart_(std::move(commandLinePart)) {}
  ChildProcessesEnder(const ChildProcessesEnder&) = delete;
  ChildProcessesEnder& operator=(const ChildProcessesEnder&) = delete;
  ~ChildProcessesEnder();

 private:
  DWORD parentId_;
  std::wstring commandLinePart_;
};

}  // namespace grimlode::gui_test
