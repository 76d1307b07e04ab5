// What the text probe reports from inside the program: a control's font cannot be read from
// another process (its handle means nothing here, and Wine answers WM_GETFONT from outside with
// 0), so a hook in the program measures every control's text with the control's own font and
// writes the figures into shared memory. A shown menu's items cannot be read from outside under
// Wine either (a menu handle works only in its own process there), so the same hook reads them.
// Shared by the hook library and the test driver.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace grimlode::gui_test::probe {

// Sent to a top-level window of the program: its hook measures the window's controls.
inline constexpr wchar_t kMessageName[] = L"GrimlodeTextProbeMeasure";
inline constexpr char kHookProcedure[] = "textProbeHook";
inline constexpr int kMaxControls = 64;
inline constexpr int kFaceLength = 32;

struct ControlText {
  std::uint64_t window;
  // One line of the control's text in its font, without prefix characters.
  std::int32_t width;
  std::int32_t height;
  std::int32_t cellHeight;  // tmHeight of the font
  std::int32_t digitWidth;  // width of '0'
  std::int32_t charset;     // tmCharSet of the font
  wchar_t face[kFaceLength];
};

struct Report {
  std::int32_t count;  // -1 until the hook has written
  ControlText controls[kMaxControls];
};

// The shared memory the hook of the program with this process id writes to.
inline std::wstring mappingName(DWORD processId) {
  return L"GrimlodeTextProbe-" + std::to_wstring(processId);
}

// Sent to a shown menu window (class "#32768") of the program: the hook reads its items.
inline constexpr wchar_t kMenuMessageName[] = L"GrimlodeTextProbeMenu";
inline constexpr int kMaxMenuItems = 16;
inline constexpr int kMenuTextLength = 128;

struct MenuItem {
  std::uint32_t id;
  std::uint32_t state;  // MFS_* flags
  wchar_t text[kMenuTextLength];
};

struct MenuReport {
  std::int32_t count;            // -1 until the hook has written
  std::int32_t defaultPosition;  // -1 when the menu has no default item
  MenuItem items[kMaxMenuItems];
};

inline std::wstring menuMappingName(DWORD processId) {
  return L"GrimlodeMenuProbe-" + std::to_wstring(processId);
}

}  // namespace grimlode::gui_test::probe
