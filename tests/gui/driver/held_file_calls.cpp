/*
 * Arms the file call gate inside the running program and lets a test wait for a held call and free
 * it. The constructor creates three events named after the process id, hooks the window thread so
 * that the gate library gets into the program, and sends the arming message. It returns once the
 * armed event is set; from then on the waiting event reports a held call and the open event
 * releases it.
 */
#include "held_file_calls.h"

#include <memory>
#include <type_traits>

#include "file_call_gate.h"
#include "polling.h"
#include "test_paths.h"
#include "wide_text.h"
#include "window_reader.h"

namespace grimlode::gui_test {
namespace {

struct HookRemover {
  void operator()(HHOOK hook) const { UnhookWindowsHookEx(hook); }
};

// Loaded once at first use and kept: the hook procedure's address and the module passed with it
// must belong to the same loaded library.
HMODULE gateLibrary() {
  static const HMODULE library = LoadLibraryW(fileCallGatePath().c_str());
  if (library == nullptr)
    throw DriverError("cannot load the file call gate " + toUtf8(fileCallGatePath()));
  return library;
}

UniqueHandle makeEvent(const std::wstring& name) {
  // Manual reset and unset at first: once set, an event lets every waiter through, not just one.
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
  if (!event) throw DriverError("cannot create the event " + toUtf8(name));
  return event;
}

}  // namespace

HeldFileCalls::HeldFileCalls(const ProgramUnderTest& program, HWND window)
    : armed_(makeEvent(gate::armedEvent(program.processId()))),
      waiting_(makeEvent(gate::waitingEvent(program.processId()))),
      open_(makeEvent(gate::openEvent(program.processId()))) {
  const auto procedure = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(gateLibrary(), gate::kHookProcedure)));
  // The library stays in the program once armed (it pins itself there): the hook can go.
  const std::unique_ptr<std::remove_pointer_t<HHOOK>, HookRemover> hook(
      SetWindowsHookExW(WH_CALLWNDPROC, procedure, gateLibrary(), program.threadId()));
  if (!hook) throw DriverError("cannot hook the program's window thread");
  // It must be sent, not posted: a WH_CALLWNDPROC hook sees sent messages only. The hook stays in
  // place until the constructor ends, after the wait below.
  sendMessage(window, RegisterWindowMessageW(gate::kArmMessage), 0, 0);
  if (WaitForSingleObject(armed_.get(), 5000) != WAIT_OBJECT_0)
    throw DriverError("the file call gate did not arm in the program");
}

// Opening the gate a second time after an explicit release changes nothing, as the event is
// already set.
HeldFileCalls::~HeldFileCalls() { release(); }

void HeldFileCalls::waitForAHeldCall(std::chrono::milliseconds timeout) const {
  const auto granted = withinBudget(timeout);
  if (WaitForSingleObject(waiting_.get(), static_cast<DWORD>(granted.count())) != WAIT_OBJECT_0)
    throw DriverError("no file call of the program came to the gate within " +
                      std::to_string(granted.count()) + " ms" + budgetNote(timeout, granted));
}

void HeldFileCalls::release() const { SetEvent(open_.get()); }

}  // namespace grimlode::gui_test
