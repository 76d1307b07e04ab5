// Drops files and folders on the screen as a file manager does: an OLE drag-and-drop session
// (DoDragDrop) whose data holds the paths as CF_HDROP, with the mouse over the target point.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <ole2.h>

#include <string>
#include <vector>

namespace grimlode::gui_test {

// OLE for the test thread, for the life of the object.
class OleSession {
 public:
  OleSession();
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  ~OleSession();
};

// Moves the mouse to `point` (screen coordinates), drags `paths` there offering the effects
// `allowed`, and drops them after a few moves over the target. Returns the effect the target
// chose: DROPEFFECT_NONE when it refused the drop.
DWORD dropItems(POINT point, const std::vector<std::wstring>& paths,
                DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

// The middle of a window, in screen coordinates.
POINT centreOf(HWND window);

}  // namespace grimlode::gui_test
