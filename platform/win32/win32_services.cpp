#include "platform/win32/win32_services.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win32/system_path.h"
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

// The system folder ("System32"), and the Windows folder.
std::wstring systemFolder() {
  const UINT size = GetSystemDirectoryW(nullptr, 0);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  folder.resize(GetSystemDirectoryW(folder.data(), size));
  return folder;
}

std::wstring windowsDirectory() {
  const UINT size = GetWindowsDirectoryW(nullptr, 0);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  folder.resize(GetWindowsDirectoryW(folder.data(), size));
  return folder;
}

// The folders of the PATH variable that are full paths: a relative one (".", "bin") would be
// taken from the current folder.
std::vector<std::wstring> searchPathFolders() {
  std::vector<std::wstring> folders;
  const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size == 0) return folders;
  std::wstring path(size, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(L';', start), path.size());
    std::wstring folder = path.substr(start, end - start);
    std::erase(folder, L'"');
    const bool full =
        (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/')) ||
        folder.starts_with(L"\\\\");
    if (full) folders.push_back(std::move(folder));
    start = end + 1;
  }
  return folders;
}

// The first word of a command line: the program, without the quotes around it.
std::wstring programOf(const std::wstring& commandLine) {
  if (commandLine.starts_with(L'"')) {
    const std::size_t end = commandLine.find(L'"', 1);
    return commandLine.substr(1, end == std::wstring::npos ? end : end - 1);
  }
  return commandLine.substr(0, commandLine.find_first_of(L" \t"));
}

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(systemPath(toUtf8(path)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A program named without a folder, looked for beside the running program, in the system
// folders and on the PATH; never in the current folder, where a file of that name may lie
// without the user's knowing (a download folder). Empty when it is nowhere.
std::wstring findProgram(const std::wstring& name, const std::wstring& programFolder) {
  std::vector<std::wstring> folders = {programFolder, systemFolder(), windowsDirectory()};
  for (std::wstring& folder : searchPathFolders()) folders.push_back(std::move(folder));
  for (const std::wstring& folder : folders) {
    if (folder.empty()) continue;
    const bool separated = folder.back() == L'\\' || folder.back() == L'/';
    std::wstring candidate = folder + (separated ? L"" : L"\\") + name;
    if (isFile(candidate)) return candidate;
  }
  return {};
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
  const std::wstring wide = toUtf16(commandLine);
  const std::wstring programFolder = folderOf(programFile());
  const std::wstring program = findProgram(programOf(wide), programFolder);
  LaunchOutcome outcome;
  if (!program.empty()) outcome = createProcess(program.c_str(), wide, showCode);
  if (program.empty()) {
    outcome.notFound = true;
    outcome.systemError = ERROR_FILE_NOT_FOUND;
  }
  if (!outcome.started) outcome.programFolder = toUtf8(programFolder);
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
