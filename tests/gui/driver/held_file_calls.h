// Holds the program's file calls at the file call gate (file_call_gate.h) until the test lets
// them go: the program then has a scan's worker waiting in a file call that does not return.
#pragma once

#include <windows.h>

#include <chrono>

#include "program_under_test.h"
#include "unique_handle.h"

namespace grimlode::gui_test {

class HeldFileCalls {
 public:
  // Arms a closed gate in the program, through `window` (a window of its window thread): its
  // listings and opens of paths that hold gate::kMarker wait from now on.
  HeldFileCalls(const ProgramUnderTest& program, HWND window);
  HeldFileCalls(const HeldFileCalls&) = delete;
  HeldFileCalls& operator=(const HeldFileCalls&) = delete;
  // Lets them go: no call of the program is left waiting.
  ~HeldFileCalls();

  // Waits until a call of the program waits at the gate.
  void waitForAHeldCall(std::chrono::milliseconds timeout) const;
  void release() const;

 private:
  UniqueHandle armed_;
  UniqueHandle waiting_;
  UniqueHandle open_;
};

}  // namespace grimlode::gui_test
