// Base of the tests that open the information window: a double click on a named row, closing
// the window, and the window the program's thread has active.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "information_window_controls.h"
#include "scan_fixture.h"

namespace grimlode::gui_test {

class InformationWindowFixture : public ScanFixture {
 protected:
  // Scans `tree` in the work folder and double-clicks the row `name` (a file name without its
  // extension); returns the information window once it shows.
  HWND scanAndOpen(const std::string& name) {
    scan(pathOf(L"tree"));
    return openRow(name);
  }
  HWND openRow(const std::string& name) {
    const std::vector<std::string> rows = listBoxRows(controls.fileListBox);
    const auto row = std::find(rows.begin(), rows.end(), name);
    if (row == rows.end()) throw DriverError("the list has no row " + name);
    doubleClickRow(controls.fileListBox, static_cast<int>(row - rows.begin()));
    return waitForInformationWindow(*program);
  }
  // Closes the information window as its close box does and waits until it is hidden.
  void closeInformationWindow(HWND window) const {
    PostMessageW(window, WM_CLOSE, 0, 0);
    waitFor("the information window to hide", kDialogTimeout,
            [&] { return !IsWindowVisible(window); });
  }
  HWND activeWindow() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(program->threadId(), &info);
    return info.hwndActive;
  }
};

}  // namespace grimlode::gui_test
