// A stand-in for a "comctl32.dll" lying in a download folder beside a program: when any process
// loads it, it writes the mark file "planted-comctl32-loaded.txt" beside itself, holding the
// loading program's path in UTF-8. It offers InitCommonControlsEx, doing nothing, so that a program
// that imports it starts.
#include <windows.h>

#include <string>

namespace {

std::wstring pathOf(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void leaveMark(HMODULE self) {
  const std::wstring own = pathOf(self);
  const std::wstring mark =
      own.substr(0, own.find_last_of(L'\\') + 1) + L"planted-comctl32-loaded.txt";
  HANDLE file = CreateFileW(mark.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::wstring loader = pathOf(nullptr);
  char utf8[4 * MAX_PATH] = {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, loader.c_str(), -1, utf8, sizeof(utf8), nullptr, nullptr);
  DWORD written = 0;
  if (length > 1) WriteFile(file, utf8, static_cast<DWORD>(length - 1), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) leaveMark(self);
  return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void* /*classes*/) {
  return TRUE;
}
