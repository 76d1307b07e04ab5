/*
 * Finds the information window among the program's visible top-level windows and sorts its child
 * controls into one struct. The window is told by its caption style, an empty title and a class
 * other than the dialog class. Labels and buttons are matched by class and text, edits by class
 * and position.
 */
#include "information_window_controls.h"

#include <string>

#include "polling.h"
#include "window_reader.h"

namespace grimlode::gui_test {
namespace {

HWND required(HWND found, const std::string& what) {
  if (found == nullptr) throw DriverError("the information window has no " + what);
  return found;
}

}  // namespace

HWND findInformationWindow(const ProgramUnderTest& program) {
  for (HWND window : program.topLevelWindows()) {
    // WS_CAPTION is two style bits, so both are compared: a window with just a thin border has one
    // of them and would pass a test for non-zero.
    if ((styleOf(window) & WS_CAPTION) == WS_CAPTION && className(window) != "#32770" &&
        windowTextWide(window).empty()) {
      return window;
    }
  }
  return nullptr;
}

HWND waitForInformationWindow(const ProgramUnderTest& program, std::chrono::milliseconds timeout) {
  HWND window = nullptr;
  // The last search result is kept in the outer variable, so the window that ended the wait is the
  // one returned.
  waitFor("the information window", timeout, [&] {
    window = findInformationWindow(program);
    return window != nullptr;
  });
  return window;
}

InformationWindowControls findInformationWindowControls(HWND window) {
  InformationWindowControls controls;
  // The three memos differ by place: the description on top, the dump columns below it.
  for (const ControlInfo& control : childControls(window)) {
    if (lstrcmpiA(control.className.c_str(), "Edit") == 0) {
      // Height is tested first: an edit with top 40 is the description wherever its left side is.
      // With top 150, left 10 gives the hex memo and left 300 the character memo.
      if (control.rect.top < 100) {
        controls.descriptionMemo = control.handle;
      } else if (control.rect.left < 200) {
        controls.hexMemo = control.handle;
      } else {
        controls.charMemo = control.handle;
      }
    } else if (lstrcmpiA(control.className.c_str(), "Static") == 0 &&
               control.text == kInfoLabelText) {
      controls.infoLabel = control.handle;
    } else if (lstrcmpiA(control.className.c_str(), "Button") == 0 &&
               control.text == kHexEditButtonText) {
      controls.hexEditButton = control.handle;
    }
  }
  // A control that matched nothing is still null here, so callers never receive a partly filled
  // struct.
  required(controls.hexMemo, "hex memo");
  required(controls.charMemo, "character memo");
  required(controls.infoLabel, "label \"Информация\"");
  required(controls.descriptionMemo, "description memo");
  required(controls.hexEditButton, "button \"Hex Edit\"");
  return controls;
}

}  // namespace grimlode::gui_test
