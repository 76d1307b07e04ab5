/*
 * Sorts the main window's child controls by window class and, where one class covers several, by
 * exact text. A single pass fills local handles, and the checks come after it, so the order of the
 * children does not matter and a caller gets either the full set or an exception. The status bar
 * is looked up apart from these, as it may be absent.
 */
#include "main_window_controls.h"

#include <string>

#include "polling.h"
#include "window_reader.h"

namespace grimlode::gui_test {
namespace {

bool sameClass(const ControlInfo& control, const char* name) {
  // Window class names ignore case, so "LISTBOX" has to match "ListBox".
  return lstrcmpiA(control.className.c_str(), name) == 0;
}

HWND required(HWND found, const std::string& what) {
  if (found == nullptr) throw DriverError("the main window has no " + what);
  return found;
}

}  // namespace

MainWindowControls findMainWindowControls(HWND mainWindow) {
  HWND folderLabel = nullptr, statisticsLabel = nullptr, folderEdit = nullptr, logMemo = nullptr,
       browseButton = nullptr, fillButton = nullptr, fullLogCheck = nullptr, fileListBox = nullptr;
  for (const ControlInfo& control : childControls(mainWindow)) {
    if (sameClass(control, "Static")) {
      // The whole text must match, the constant's trailing blank included; a static with another
      // text is passed over.
      if (control.text == kFolderLabelText) folderLabel = control.handle;
      if (control.text == kStatisticsLabelText) statisticsLabel = control.handle;
    } else if (sameClass(control, kLogViewClassName)) {
      logMemo = control.handle;
    } else if (sameClass(control, "Edit")) {
      // Taken by class alone: a second Edit child would replace the first.
      folderEdit = control.handle;
    } else if (sameClass(control, "Button")) {
      if (control.text == kBrowseButtonText) browseButton = control.handle;
      if (control.text == kFillButtonText) fillButton = control.handle;
      if (control.text == kFullLogCheckText) fullLogCheck = control.handle;
    } else if (sameClass(control, "ListBox")) {
      fileListBox = control.handle;
    }
  }
  MainWindowControls controls;
  // With several controls missing, the first in this order is the one the error names.
  controls.folderLabel = required(folderLabel, "folder label");
  controls.folderEdit = required(folderEdit, "folder edit");
  controls.browseButton = required(browseButton, "browse button");
  controls.fileListBox = required(fileListBox, "file list box");
  controls.statisticsLabel = required(statisticsLabel, "statistics label");
  controls.logMemo = required(logMemo, "log memo");
  controls.fillButton = required(fillButton, "fill button");
  controls.fullLogCheck = required(fullLogCheck, "full log check box");
  return controls;
}

HWND findStatusBar(HWND mainWindow) {
  // By class alone: reading every child's text would copy the whole log across processes,
  // which during a scan waits for the window thread for seconds.
  return FindWindowExW(mainWindow, nullptr, L"msctls_statusbar32", nullptr);
}

}  // namespace grimlode::gui_test
