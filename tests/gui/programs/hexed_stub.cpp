// Stand-in for the external hex editor in the GUI tests: appends the show code it was started
// with (or "default" when none was given) to "hexed-show-codes.txt", then its whole command line,
// as UTF-8, to "hexed-commands.txt", each followed by a line feed, next to itself; then ends.
#include <windows.h>

#include <string>

namespace {

std::wstring ownFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::string toUtf8(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// Appends `line` and a line feed to the file `name` next to this program.
bool appendLine(const std::wstring& name, const std::string& line) {
  HANDLE file = CreateFileW((ownFolder() + name).c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::string bytes = line + "\n";
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

}  // namespace

int wmain() {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  const std::string showCode = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0
                                   ? std::to_string(startup.wShowWindow)
                                   : std::string("default");
  // The command line last: a test that sees it may read the show code.
  const bool ok = appendLine(L"hexed-show-codes.txt", showCode) &&
                  appendLine(L"hexed-commands.txt", toUtf8(GetCommandLineW()));
  return ok ? 0 : 1;
}
