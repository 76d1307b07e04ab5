// Loading a DLL of the system from the system folder only, on first use. Imported, or loaded by
// its bare name, a DLL that is not among the system's known DLLs (comctl32) would be looked for
// first in the program's folder, where a download folder may hold a file of that name; and under
// Wine, so would the DLLs that a known one imports (comdlg32 imports comctl32).
#pragma once

#include <windows.h>

namespace grimlode::ui {

// The library `name` from the system folder, or null when it is missing there.
HMODULE loadSystemLibrary(const wchar_t* name);

template <typename Function>
Function functionOf(HMODULE library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace grimlode::ui
