#include "program_under_test.h"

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
};

BOOL CALLBACK collectProcessWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId && IsWindowVisible(window)) search.found.push_back(window);
  return TRUE;
}

}  // namespace

ProgramUnderTest::ProgramUnderTest(const std::filesystem::path& currentFolder,
                                   std::wstring_view arguments) {
  const std::wstring program = programPath();
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + std::wstring(arguments);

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
  waitFor("the main window", timeout, [&] {
    if (hasExited()) throw DriverError("the program ended before showing its main window");
    mainWindow_ = findMainWindow();
    return mainWindow_ != nullptr;
  });
  // The window shows before its start entries have run (they fill the folder edit from
  // SAV.TXT); a sent message is handled only once the program takes messages, after them.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(mainWindow_, WM_NULL, 0, 0, SMTO_NORMAL,
                      static_cast<UINT>(withinBudget(timeout).count()), &ignored);
  return mainWindow_;
}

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
  return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0;
}

DWORD ProgramUnderTest::waitForExit(std::chrono::milliseconds timeout) const {
  const std::chrono::milliseconds granted = withinBudget(timeout);
  if (WaitForSingleObject(process_.get(), static_cast<DWORD>(granted.count())) != WAIT_OBJECT_0) {
    throw DriverError("the program did not end within " + std::to_string(granted.count()) + " ms" +
                      budgetNote(timeout, granted));
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

DWORD ProgramUnderTest::closeMainWindow(std::chrono::milliseconds timeout) {
  PostMessageW(waitForMainWindow(), WM_CLOSE, 0, 0);
  return waitForExit(timeout);
}

std::string messageBoxText(HWND dialog) {
  HWND text = GetDlgItem(dialog, kMessageBoxTextId);
  return text != nullptr ? windowText(text) : std::string();
}

}  // namespace grimlode::gui_test
