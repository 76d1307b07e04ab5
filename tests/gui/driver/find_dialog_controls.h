// The system's Find dialog as the program opens it (a #32770 like a message box, told apart by
// its edit), its controls by their ids (its texts are in the system's language), the program's
// notice boxes beside it, and what a memo has selected.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "program_under_test.h"

namespace grimlode::gui_test {

// The notice when a search finds nothing, and its caption.
inline std::string notFoundText(const std::string& what) {
  return "Текст \"" + what + "\" не найден.";
}
inline constexpr std::string_view kNotFoundCaption = "Поиск";

struct FindDialogControls {
  HWND dialog = nullptr;
  HWND what = nullptr;       // the edit of the text looked for
  HWND wholeWord = nullptr;  // check boxes
  HWND matchCase = nullptr;
  HWND up = nullptr;  // the direction's radio buttons
  HWND down = nullptr;
  HWND findNext = nullptr;  // the default button
  HWND cancel = nullptr;
};

// The visible Find dialog of the program, or null.
HWND findFindDialog(const ProgramUnderTest& program);
FindDialogControls waitForFindDialog(const ProgramUnderTest& program,
                                     std::chrono::milliseconds timeout = kDialogTimeout);
// A visible dialog of the program that is not its Find dialog (a message box), or null.
HWND findNoticeBox(const ProgramUnderTest& program);
HWND waitForNoticeBox(const ProgramUnderTest& program,
                      std::chrono::milliseconds timeout = kDialogTimeout);

// A memo's selection, in UTF-16 units as the edit counts them.
struct MemoSelection {
  DWORD start = 0;
  DWORD end = 0;
  bool operator==(const MemoSelection&) const = default;
};
MemoSelection memoSelection(HWND memo);
// Where `what` is in `text` at or after `from`, as a selection (npos when not there).
MemoSelection occurrence(const std::wstring& text, std::wstring_view what, size_t from = 0);

// Waits until the memo's selection moves away from `before`, and returns it.
MemoSelection selectionAfter(HWND memo, const MemoSelection& before);
// The line of the memo's selection is in its view.
bool selectionInView(HWND memo);

// Types the text with the keyboard where the focus of `window` is (Unicode key presses).
void typeKeys(HWND window, std::wstring_view text);
void waitForFocusOn(const ProgramUnderTest& program, HWND control);
// Ctrl+F in `window`, then `what` typed into the Find dialog's edit, which has the focus.
FindDialogControls openFindDialogAndType(const ProgramUnderTest& program, HWND window,
                                         std::wstring_view what);
// The notice of a search that found nothing: checks its texts and confirms it.
void confirmNotFoundNotice(const ProgramUnderTest& program, const std::string& what);

}  // namespace grimlode::gui_test
