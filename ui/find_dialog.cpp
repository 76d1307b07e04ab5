#include "ui/find_dialog.h"

#include <algorithm>
#include <utility>

// The ids of the system dialogs' controls.
#include <dlgs.h>

#include "ui/application.h"
#include "ui/events.h"
#include "ui/form.h"
#include "ui/system_library.h"

namespace grimlode::ui {

namespace {

// The common dialogs' library, loaded from the system folder when the dialog first opens: Wine
// would look for the common controls that it imports in the program's folder first.
HWND findText(FINDREPLACEW& request) {
  static const auto function =
      functionOf<decltype(&FindTextW)>(loadSystemLibrary(L"comdlg32.dll"), "FindTextW");
  return function != nullptr ? function(&request) : nullptr;
}

}  // namespace

FindDialog::~FindDialog() { close(); }

void FindDialog::open(Form& owner) {
  if (dialog_ != nullptr) {
    SetActiveWindow(dialog_);
    SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog_, edt1)), TRUE);
    return;
  }
  if (!owner.exists()) return;
  static const UINT findMessage = RegisterWindowMessageW(FINDMSGSTRINGW);
  if (owner_ != &owner) {
    owner_ = &owner;
    owner.onRegisteredMessage(findMessage, [this](LPARAM request) {
      answer(*reinterpret_cast<const FINDREPLACEW*>(request));
    });
  }
  // Down, at first; then as the user left the dialog last.
  const DWORD kept = request_.lStructSize == 0
                         ? FR_DOWN
                         : request_.Flags & (FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD);
  request_ = {};
  request_.lStructSize = sizeof(request_);
  request_.hwndOwner = owner.handle();
  request_.Flags = kept;
  request_.lpstrFindWhat = what_.data();
  request_.wFindWhatLen = static_cast<WORD>(what_.size());
  dialog_ = findText(request_);
  if (dialog_ != nullptr) detail::registerModelessDialog(dialog_);
}

void FindDialog::close() {
  if (dialog_ == nullptr) return;
  detail::unregisterModelessDialog(dialog_);
  // Destroying it sends FINDMSGSTRING with FR_DIALOGTERM, which finds nothing left to forget.
  const HWND dialog = std::exchange(dialog_, nullptr);
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

void FindDialog::answer(const FINDREPLACEW& request) {
  if ((request.Flags & FR_DIALOGTERM) != 0) {
    if (dialog_ != nullptr) detail::unregisterModelessDialog(dialog_);
    dialog_ = nullptr;
    return;
  }
  if ((request.Flags & FR_FINDNEXT) == 0) return;
  Request asked;
  // The text as its edit holds it: Wine's dialog hands its text over through the ANSI code
  // page, which turns letters that the code page lacks into "?".
  asked.what = request.lpstrFindWhat;
  if (dialog_ != nullptr) {
    const HWND edit = GetDlgItem(dialog_, edt1);
    std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    typed.resize(static_cast<std::size_t>(
        std::max(GetWindowTextW(edit, typed.data(), static_cast<int>(typed.size())), 0)));
    if (edit != nullptr) asked.what = std::move(typed);
  }
  asked.down = (request.Flags & FR_DOWN) != 0;
  asked.matchCase = (request.Flags & FR_MATCHCASE) != 0;
  asked.wholeWord = (request.Flags & FR_WHOLEWORD) != 0;
  deliver(onFindNext, asked);
}

}  // namespace grimlode::ui
