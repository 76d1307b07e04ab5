// A program that imports comctl32 the plain way, as grimlode.exe once did: the system looks for
// the DLL beside the program first. Beside the planted comctl32.dll it shows that the plant is
// loaded when nothing keeps it out. Exits with 0 when InitCommonControlsEx answers TRUE.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

int wmain() {
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  return InitCommonControlsEx(&classes) ? 0 : 1;
}
