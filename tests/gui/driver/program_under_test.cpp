#include "program_under_test.h"

#include <cstdio>

#include "polling.h"
#include "test_paths.h"
#include "wide_text.h"
#include "window_reader.h"

namespace grimlode::gui_test {
namespace {

constexpr int kMessageBoxTextId = 0xFFFF;

struct WindowSearch {
  DWORD processId;
  std::vector<HWND> found;
  bool hiddenToo = false;
};

BOOL CALLBACK collectProcessWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId && (search.hiddenToo || IsWindowVisible(window)))
    search.found.push_back(window);
  return TRUE;
}

}  // namespace

ProgramUnderTest::ProgramUnderTest(const std::filesystem::path& currentFolder,
                                   std::wstring_view arguments) {
  const std::wstring program = programPath();
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + std::wstring(arguments);

  // The pointer rests off the place where the program's windows open: under Wine a window that
  // opened under the resting pointer (left by the test before over the rows of the same list)
  // got none of the clicks made on it later, in some orders of the tests, even with the pointer
  // moved off and back first.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  start(program, commandLine, currentFolder);
  program_ = program;
  commandLine_ = commandLine;
  currentFolder_ = currentFolder;
}

void ProgramUnderTest::start(const std::wstring& program, std::wstring& commandLine,
                             const std::filesystem::path& currentFolder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // Under Wine a start now and then fails with ERROR_INTERNAL_ERROR on a loaded machine, before
  // the program runs any code of its own (seen once in some 500 starts while three test runs
  // and a benchmark shared the machine); such a start is tried again, any other failure is not.
  constexpr int kStartAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       currentFolder.c_str(), &startup, &info)) {
      break;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == kStartAttempts) {
      throw DriverError("cannot start " + toUtf8(program) + " (error " + std::to_string(error) +
                        ", attempt " + std::to_string(attempt) + ")");
    }
    Sleep(200);
  }
  process_ = UniqueHandle(info.hProcess);
  UniqueHandle thread(info.hThread);
  processId_ = info.dwProcessId;
  threadId_ = info.dwThreadId;
  // Returns at once for the "/ih" run, whose message box is its only window.
  WaitForInputIdle(process_.get(), static_cast<DWORD>(withinBudget(kStartTimeout).count()));
}

ProgramUnderTest::~ProgramUnderTest() {
  if (!hasExited()) {
    TerminateProcess(process_.get(), 99);
    // The process may outlive the call above for a moment, so up to five seconds are allowed for
    // it to go and let go of its files.
    WaitForSingleObject(process_.get(), 5000);
  }
}

std::vector<HWND> ProgramUnderTest::topLevelWindows() const {
  WindowSearch search{processId_, {}};
  EnumWindows(collectProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ProgramUnderTest::findMainWindow() const {
  for (HWND window : topLevelWindows()) {
    // The application window that carries the taskbar entry may share the caption; the main
    // window is the one with a title bar.
    if ((styleOf(window) & WS_CAPTION) == WS_CAPTION && windowText(window) == kMainCaption) {
      return window;
    }
  }
  return nullptr;
}

HWND ProgramUnderTest::waitForMainWindow(std::chrono::milliseconds timeout) {
  if (mainWindow_ != nullptr && IsWindow(mainWindow_)) return mainWindow_;
  const auto mainWindowShown = [&] {
    if (hasExited()) throw DriverError("the program ended before showing its main window");
    mainWindow_ = findMainWindow();
    return mainWindow_ != nullptr;
  };
  // Under Wine a started program now and then shows nothing at all where it takes half a second
  // (once in some 2,000 starts, under a test run's load). Every run shows a window right after it
  // starts, before any file call of its own, so a program that shows none is ended and started
  // once more; one that shows none twice, or shows windows but not the main one, fails the test.
  const std::chrono::milliseconds granted = withinBudget(timeout);
  const auto noMainWindow = [&] {
    return DriverError("timed out after " + std::to_string(granted.count()) +
                       " ms waiting for the main window" + budgetNote(timeout, granted) +
                       "; the program's windows: " + windowsShown());
  };
  if (!pollUntil(granted, mainWindowShown)) {
    if (restarted_ || !topLevelWindows().empty()) throw noMainWindow();
    std::fprintf(stderr,
                 "driver: the program showed no window within %lld ms; starting it once more\n",
                 static_cast<long long>(granted.count()));
    TerminateProcess(process_.get(), 98);
    WaitForSingleObject(process_.get(), 5000);
    restarted_ = true;
    start(program_, commandLine_, currentFolder_);
    if (!pollUntil(granted, mainWindowShown)) throw noMainWindow();
  }
  // The window shows before its start entries have run (they fill the folder edit from
  // SAV.TXT); a sent message is handled only once the program takes messages, after them.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(mainWindow_, WM_NULL, 0, 0, SMTO_NORMAL,
                      static_cast<UINT>(withinBudget(timeout).count()), &ignored);
  return mainWindow_;
}

std::string ProgramUnderTest::windowsShown() const {
  WindowSearch search{processId_, {}, true};
  EnumWindows(collectProcessWindow, reinterpret_cast<LPARAM>(&search));
  std::string shown;
  for (HWND window : search.found) {
    if (!shown.empty()) shown += ", ";
    shown += className(window) + " \"" + windowText(window) + "\"" +
             (IsWindowVisible(window) ? "" : " (hidden)");
  }
  return shown.empty() ? "none" : shown;
}

// "#32770" is the system's class for dialogs, message boxes included. With several open, the first
// in the enumeration is returned.
HWND ProgramUnderTest::findDialog() const {
  for (HWND window : topLevelWindows()) {
    if (className(window) == "#32770") return window;
  }
  return nullptr;
}

HWND ProgramUnderTest::waitForDialog(std::chrono::milliseconds timeout) const {
  HWND dialog = nullptr;
  waitFor("a dialog of the program", timeout, [&] {
    dialog = findDialog();
    return dialog != nullptr;
  });
  return dialog;
}

void ProgramUnderTest::waitForNoDialog(std::chrono::milliseconds timeout) const {
  waitFor("the dialog to close", timeout, [&] { return findDialog() == nullptr; });
}

// "#32768" is the system's class for popup menus, which are top-level windows of their own and not
// children of the main window.
HWND ProgramUnderTest::findMenu() const {
  for (HWND window : topLevelWindows()) {
    if (className(window) == "#32768") return window;
  }
  return nullptr;
}

HWND ProgramUnderTest::waitForMenu(std::chrono::milliseconds timeout) const {
  HWND menu = nullptr;
  waitFor("a menu of the program", timeout, [&] {
    menu = findMenu();
    return menu != nullptr;
  });
  return menu;
}

void ProgramUnderTest::waitForNoMenu(std::chrono::milliseconds timeout) const {
  waitFor("the menu to close", timeout, [&] { return findMenu() == nullptr; });
}

bool ProgramUnderTest::hasExited() const {
  // A process handle becomes signalled when the process ends; a wait of zero only looks at that
  // state.
  return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0;
}

DWORD ProgramUnderTest::waitForExit(std::chrono::milliseconds timeout) const {
  const std::chrono::milliseconds granted = withinBudget(timeout);
  if (WaitForSingleObject(process_.get(), static_cast<DWORD>(granted.count())) != WAIT_OBJECT_0) {
    throw DriverError("the program did not end within " + std::to_string(granted.count()) + " ms" +
                      budgetNote(timeout, granted));
  }
  DWORD code = 0;
  // Read only after the wait succeeded: a process that still runs would report STILL_ACTIVE
  // instead of its exit code.
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

DWORD ProgramUnderTest::closeMainWindow(std::chrono::milliseconds timeout) {
  // Posted, so this call does not hang if the program shows a question while closing; the wait for
  // the exit then fails with its own error. The timeout covers only that wait, while finding the
  // window uses its default one.
  PostMessageW(waitForMainWindow(), WM_CLOSE, 0, 0);
  return waitForExit(timeout);
}

std::string messageBoxText(HWND dialog) {
  HWND text = GetDlgItem(dialog, kMessageBoxTextId);
  // A dialog without this text control gives an empty string, the same as one whose text is empty.
  return text != nullptr ? windowText(text) : std::string();
}

}  // namespace grimlode::gui_test
