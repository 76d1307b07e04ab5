// The common controls library, loaded on first use from the system folder only, never from the
// program's folder (docs/design.md, "Added for Windows users").
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace grimlode::ui {

// InitCommonControlsEx: registers the classes of `classes`. False when the library is missing.
bool initCommonControls(DWORD classes);

// SetWindowSubclass, RemoveWindowSubclass and DefSubclassProc. Without the library nothing is
// subclassed (the first two give FALSE).
BOOL setWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
BOOL removeWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
LRESULT defSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace grimlode::ui
