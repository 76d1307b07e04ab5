/*
 * Finds four functions of comctl32.dll at run time and forwards calls to them. The first call of
 * any wrapper loads the library and fills a table of function pointers; later calls only read that
 * table. A pointer stays null when the library or the function is absent, and each wrapper tests
 * its own pointer before using it.
 */
#include "ui/common_controls.h"

#include <string>

namespace grimlode::ui {
namespace {

template <typename Function>
Function functionOf(HMODULE library, const char* name) {
  if (library == nullptr) return nullptr;
  // The step through void* keeps compilers from warning about a cast between unrelated function
  // pointer types.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

HMODULE loadFromSystemFolder() {
  // Only the system folder is searched (after the system's own redirections).
  if (HMODULE library = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
    return library;
  // Windows 7 without update KB2533623 does not know the flag: name the file in full.
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // Zero means failure; a value of MAX_PATH or more is the size a larger buffer would need, so
  // `folder` then holds no usable path.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(folder, length) + L"\\comctl32.dll").c_str());
}

// Members are initialised in the order of declaration: `library` has to stay first, because the
// four lookups read it.
struct CommonControls {
  // Kept loaded for the life of the program, as an import would be.
  HMODULE library = loadFromSystemFolder();
  decltype(&InitCommonControlsEx) init =
      functionOf<decltype(&InitCommonControlsEx)>(library, "InitCommonControlsEx");
  decltype(&SetWindowSubclass) setSubclass =
      functionOf<decltype(&SetWindowSubclass)>(library, "SetWindowSubclass");
  decltype(&RemoveWindowSubclass) removeSubclass =
      functionOf<decltype(&RemoveWindowSubclass)>(library, "RemoveWindowSubclass");
  decltype(&DefSubclassProc) defSubclass =
      functionOf<decltype(&DefSubclassProc)>(library, "DefSubclassProc");
};

const CommonControls& commonControls() {
  // Built once, at the first call. A failed load is kept too and not tried again.
  static const CommonControls loaded;
  return loaded;
}

}  // namespace

bool initCommonControls(DWORD classes) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), classes};
  return commonControls().init != nullptr && commonControls().init(&controls) != FALSE;
}

BOOL setWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
  const auto function = commonControls().setSubclass;
  return function != nullptr ? function(window, procedure, id, data) : FALSE;
}

BOOL removeWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
  const auto function = commonControls().removeSubclass;
  return function != nullptr ? function(window, procedure, id) : FALSE;
}

LRESULT defSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto function = commonControls().defSubclass;
  // Without the library the message still gets the system's default handling.
  return function != nullptr ? function(window, message, wParam, lParam)
                             : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace grimlode::ui
