// The text probe's hook library: loaded into the program by a WH_CALLWNDPROC hook, it measures
// the controls of the window that receives the probe message, or reads the items of the menu
// window that receives the menu message, on the program's own thread.
#include <windows.h>

#include <algorithm>
#include <string>

#include "../driver/text_probe.h"

namespace {

using grimlode::gui_test::probe::ControlText;
using grimlode::gui_test::probe::Report;

// Gives an empty string when the window has no text or reading fails. The buffer has one extra
// place for the closing zero, and the second resize cuts it to what was copied: for "abc", 4
// places, 3 copied, size 3.
std::wstring textOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(
      std::max(0, GetWindowTextW(window, text.data(), static_cast<int>(text.size())))));
  return text;
}

ControlText measure(HWND control) {
  ControlText measured{};
  measured.window = reinterpret_cast<std::uint64_t>(control);
  // A control that was given no font answers null and draws with the system font. The font must be
  // selected here because a fresh DC does not carry the control's own, and all the sizes below
  // depend on it.
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
  HDC dc = GetDC(control);
  const HGDIOBJ previous = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  const std::wstring text = textOf(control);
  RECT extent{0, 0, 0, 0};
  // DT_CALCRECT only computes the rectangle and draws nothing; DT_NOPREFIX measures "&" as a
  // character of its own. Empty text leaves width and height at 0.
  if (!text.empty()) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  }
  measured.width = extent.right - extent.left;
  measured.height = extent.bottom - extent.top;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  measured.cellHeight = metrics.tmHeight;
  measured.charset = metrics.tmCharSet;
  int digitWidth = 0;
  GetCharWidth32W(dc, L'0', L'0', &digitWidth);
  measured.digitWidth = digitWidth;
  GetTextFaceW(dc, grimlode::gui_test::probe::kFaceLength, measured.face);
  // The font stays the control's property: it is taken out of the DC before the release and not
  // deleted.
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return measured;
}

// Only opens the mapping, named after this process's id, so it must exist before the message
// arrives; otherwise nothing is reported.
void report(HWND window) {
  const std::wstring name = grimlode::gui_test::probe::mappingName(GetCurrentProcessId());
  HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
  if (mapping == nullptr) return;
  if (auto* shared = static_cast<Report*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))) {
    int count = 0;
    // Walks the direct children in Z order, without their own children, and stops at kMaxControls
    // so that the array is not overrun.
    for (HWND child = GetWindow(window, GW_CHILD);
         child != nullptr && count < grimlode::gui_test::probe::kMaxControls;
         child = GetWindow(child, GW_HWNDNEXT)) {
      shared->controls[count++] = measure(child);
    }
    shared->count = count;
    UnmapViewOfFile(shared);
  }
  CloseHandle(mapping);
}

// MN_GETHMENU: the menu that a menu window shows.
constexpr UINT kGetMenuOfWindow = 0x01E1;

void reportMenu(HWND menuWindow) {
  const std::wstring name = grimlode::gui_test::probe::menuMappingName(GetCurrentProcessId());
  HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
  if (mapping == nullptr) return;
  if (auto* shared = static_cast<grimlode::gui_test::probe::MenuReport*>(
          MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))) {
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, kGetMenuOfWindow, 0, 0));
    // Either -1, for no menu or a failed count, skips the loop; the count stored below tells them
    // apart, -2 for no menu and 0 for a failed count.
    const int count = menu != nullptr ? GetMenuItemCount(menu) : -1;
    int reported = 0;
    for (int i = 0; i < count && reported < grimlode::gui_test::probe::kMaxMenuItems; ++i) {
      grimlode::gui_test::probe::MenuItem& item = shared->items[reported++];
      MENUITEMINFOW info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING;
      info.dwTypeData = item.text;
      info.cch = grimlode::gui_test::probe::kMenuTextLength;
      // Emptied first, so an item whose text is not delivered reads as empty rather than as old
      // contents.
      item.text[0] = L'\0';
      GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
      item.id = info.wID;
      item.state = info.fState;
    }
    // GetMenuDefaultItem also gives -1 when no item is the default.
    shared->defaultPosition =
        menu != nullptr ? static_cast<std::int32_t>(GetMenuDefaultItem(menu, TRUE, 0)) : -1;
    shared->count = menu != nullptr ? reported : -2;
    UnmapViewOfFile(shared);
  }
  CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    textProbeHook(int code, WPARAM wParam, LPARAM lParam) {
  // Registering the same name gives the same number in every process of the session, so sender and
  // hook agree on it.
  static const UINT probeMessage = RegisterWindowMessageW(grimlode::gui_test::probe::kMessageName);
  static const UINT menuMessage =
      RegisterWindowMessageW(grimlode::gui_test::probe::kMenuMessageName);
  // The hook runs before the window procedure gets a sent message, so the report is written by the
  // time the sender's call returns. Posted messages do not pass here.
  if (code == HC_ACTION) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (message->message == probeMessage) report(message->hwnd);
    if (message->message == menuMessage) reportMenu(message->hwnd);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
