#include "ui/common_controls.h"

#include "ui/system_library.h"

namespace grimlode::ui {
namespace {

struct CommonControls {
  // Kept loaded for the life of the program, as an import would be.
  HMODULE library = loadSystemLibrary(L"comctl32.dll");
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
