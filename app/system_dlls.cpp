#include "app/system_dlls.h"

#include <windows.h>

namespace grimlode {

void loadDllsFromSystemFolderOnly() {
  // Takes the current folder out of the classic search order, on every Windows version.
  SetDllDirectoryW(L"");
  // Windows 8 and later, and Windows 7 with update KB2533623: the system folder only.
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto setDefaultDllDirectories =
      reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefaultDllDirectories != nullptr) setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace grimlode
