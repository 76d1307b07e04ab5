// The system's Find dialog (FindTextW): modeless, owned by a form, its texts in the system's own
// language. Its messages go through IsDialogMessage in the program's message loops, and what it
// asks for reaches the form as the registered FINDMSGSTRING message.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <array>
#include <functional>
#include <string>

namespace grimlode::ui {

class Form;

class FindDialog {
 public:
  struct Request {
    std::wstring what;
    bool down = true;
    bool matchCase = false;
    bool wholeWord = false;
  };

  FindDialog() = default;
  FindDialog(const FindDialog&) = delete;
  FindDialog& operator=(const FindDialog&) = delete;
  ~FindDialog();

  // Opens the dialog owned by `owner`, or brings it forward with its text selected.
  void open(Form& owner);
  void close();
  HWND handle() const { return dialog_; }
  bool isOpen() const { return dialog_ != nullptr; }

  // "Find Next" in the dialog.
  std::function<void(const Request& request)> onFindNext;

 private:
  void answer(const FINDREPLACEW& request);

  // The dialog reads and writes these while it is open: they must stay where they are.
  std::array<wchar_t, 256> what_{};
  FINDREPLACEW request_{};
  HWND dialog_ = nullptr;
  Form* owner_ = nullptr;
};

}  // namespace grimlode::ui
