// A gate for the program's file calls, for tests of a file call that does not return (a share
// that stopped answering): a hook library loaded into the program holds every listing and open
// of a path that holds gate::kMarker inside the system call, until the test opens the gate. The
// program itself is the one users run: nothing in it knows of the gate. Shared by the hook
// library and the test driver (held_file_calls.h).
#pragma once

#include <windows.h>

#include <string>

namespace grimlode::gui_test {

namespace gate {
// A file or folder whose path holds this (in any case) is held at the gate.
inline constexpr wchar_t kMarker[] = L"grimlode-gate";
// Sent to a window of the program: its hook arms the gate there.
inline constexpr wchar_t kArmMessage[] = L"GrimlodeFileCallGateArm";
inline constexpr char kHookProcedure[] = "fileCallGateHook";

// The events of the program with this process id: set once the gate is armed, set while a call
// waits at the gate, and set by the test to open it.
inline std::wstring armedEvent(DWORD processId) {
  return L"GrimlodeFileCallGate-Armed-" + std::to_wstring(processId);
}
inline std::wstring waitingEvent(DWORD processId) {
  return L"GrimlodeFileCallGate-Waiting-" + std::to_wstring(processId);
}
inline std::wstring openEvent(DWORD processId) {
  return L"GrimlodeFileCallGate-Open-" + std::to_wstring(processId);
}
}  // namespace gate

}  // namespace grimlode::gui_test
