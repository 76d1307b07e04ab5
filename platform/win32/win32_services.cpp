/*
 * Shows the notice box and starts programs through CreateProcessW. Both ways of starting share
 * createProcess and differ in whether the system searches for the program or gets its full path.
 * Failures come back in the LaunchOutcome; a failed start by command line also reports the
 * program's folder and the current one.
 */
#include "platform/win32/win32_services.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/win32/utf16.h"

namespace grimlode {
namespace {
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using KernelHandle = std::unique_ptr<void, HandleCloser>;
}  // namespace

void MessageBoxNotices::fileNameNotFound(const std::string& /*path*/) {
  MessageBoxW(nullptr, toUtf16(kFileNotFoundText).c_str(), toUtf16(kFileStreamErrorCaption).c_str(),
              MB_OK);
}

namespace {

// The running program's own file, full path.
std::wstring programFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    // When the text does not fit, GetModuleFileNameW returns the buffer size and not the size
    // needed, so the buffer doubles until it does.
    path.resize(path.size() * 2);
  }
}

std::wstring folderOf(const std::wstring& file) {
  const std::size_t separator = file.find_last_of(L'\\');
  if (separator == std::wstring::npos) return {};
  // A drive root keeps its separator.
  return file.substr(0, separator == 2 && file[1] == L':' ? separator + 1 : separator);
}

std::wstring currentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  // The first call counts the terminating zero, the second does not: for C:\bin the size is 7 and
  // the text is cut to 6.
  folder.resize(GetCurrentDirectoryW(size, folder.data()));
  return folder;
}

// The Windows folder of the system (not a per-user one of a terminal server session).
std::wstring windowsFolder() {
  const UINT size = GetSystemWindowsDirectoryW(nullptr, 0);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  folder.resize(GetSystemWindowsDirectoryW(folder.data(), size));
  return folder;
}

LaunchOutcome createProcess(const wchar_t* program, const std::wstring& commandLine, int showCode) {
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());  // may be written to
  buffer.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without this flag the system ignores wShowWindow.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCode);
  PROCESS_INFORMATION process{};
  LaunchOutcome outcome;
  if (CreateProcessW(program, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    // The program runs on its own; only our handles to it are released.
    const KernelHandle thread(process.hThread);
    const KernelHandle processHandle(process.hProcess);
    outcome.started = true;
    return outcome;
  }
  // Read before any other system call can overwrite it.
  outcome.systemError = GetLastError();
  outcome.notFound =
      outcome.systemError == ERROR_FILE_NOT_FOUND || outcome.systemError == ERROR_PATH_NOT_FOUND;
  return outcome;
}

}  // namespace

LaunchOutcome Win32ProcessLauncher::start(const std::string& commandLine, int showCode) {
  LaunchOutcome outcome = createProcess(nullptr, toUtf16(commandLine), showCode);
  if (!outcome.started) {
    outcome.programFolder = toUtf8(folderOf(programFile()));
    outcome.currentFolder = toUtf8(currentFolder());
  }
  return outcome;
}

LaunchOutcome Win32ProcessLauncher::startWindowsProgram(std::string_view program,
                                                        const std::string& arguments,
                                                        int showCode) {
  const std::wstring path = windowsFolder() + L"\\" + toUtf16(program);
  std::wstring commandLine = L"\"" + path + L"\"";
  if (!arguments.empty()) commandLine += L" " + toUtf16(arguments);
  return createProcess(path.c_str(), commandLine, showCode);
}

}  // namespace grimlode
