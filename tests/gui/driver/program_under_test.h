// One run of the real grimlode.exe, started in a given current folder with a given command-line
// tail. The owner ends the process if the test leaves it running, so a failing test never leaves
// a program behind.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unique_handle.h"

namespace grimlode::gui_test {

inline constexpr std::string_view kMainCaption = "Grimlode  v0.03 ";

inline constexpr std::chrono::milliseconds kStartTimeout{15000};
inline constexpr std::chrono::milliseconds kDialogTimeout{5000};
inline constexpr std::chrono::milliseconds kExitTimeout{15000};

class ProgramUnderTest {
 public:
  // `arguments` follows the program's quoted path on the command line, after one blank.
  ProgramUnderTest(const std::filesystem::path& currentFolder, std::wstring_view arguments = {});
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;
  ~ProgramUnderTest();

  HANDLE process() const { return process_.get(); }
  DWORD processId() const { return processId_; }
  DWORD threadId() const { return threadId_; }

  // The visible top-level window of this process with the main caption; waits for it.
  HWND waitForMainWindow(std::chrono::milliseconds timeout = kStartTimeout);
  // Such a window now, or null.
  HWND findMainWindow() const;
  // The visible top-level windows of this process.
  std::vector<HWND> topLevelWindows() const;

  // A visible dialog (#32770: message box, folder browser) of this process, or null.
  HWND findDialog() const;
  HWND waitForDialog(std::chrono::milliseconds timeout = kDialogTimeout) const;
  void waitForNoDialog(std::chrono::milliseconds timeout = kDialogTimeout) const;

  // A shown menu window (#32768: a shortcut menu, the system menu) of this process, or null.
  HWND findMenu() const;
  HWND waitForMenu(std::chrono::milliseconds timeout = kDialogTimeout) const;
  void waitForNoMenu(std::chrono::milliseconds timeout = kDialogTimeout) const;

  bool hasExited() const;
  // Waits for the process to end and returns its exit code.
  DWORD waitForExit(std::chrono::milliseconds timeout = kExitTimeout) const;
  // Asks the main window to close, as its close button does, and waits for the exit.
  DWORD closeMainWindow(std::chrono::milliseconds timeout = kExitTimeout);

 private:
  // Creates the process; `commandLine` is CreateProcessW's writable copy.
  void start(const std::wstring& program, std::wstring& commandLine,
             const std::filesystem::path& currentFolder);

  // Every top-level window of this process, hidden ones too, by class and text: what a failed
  // wait for the main window reports.
  std::string windowsShown() const;

  std::wstring program_;
  std::wstring commandLine_;
  std::filesystem::path currentFolder_;
  bool restarted_ = false;
  UniqueHandle process_;
  DWORD processId_ = 0;
  DWORD threadId_ = 0;
  HWND mainWindow_ = nullptr;
};

// The text of a message box (its static with id 0xFFFF).
std::string messageBoxText(HWND dialog);

}  // namespace grimlode::gui_test
