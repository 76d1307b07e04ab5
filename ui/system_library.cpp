#include "ui/system_library.h"

#include <string>

namespace grimlode::ui {

HMODULE loadSystemLibrary(const wchar_t* name) {
  // Only the system folder is searched (after the system's own redirections).
  if (HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return library;
  // Windows 7 without update KB2533623 does not know the flag: name the file in full.
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(folder, length) + L"\\" + name).c_str());
}

}  // namespace grimlode::ui
