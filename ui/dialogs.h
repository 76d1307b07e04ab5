// The system dialogs the program shows: the message box and the folder browser.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace grimlode::ui {

class Form;

// One OK button and no owner window: the other windows stay enabled while it is shown.
void showMessageBox(std::string_view text, std::string_view caption);

// A warning of the program's own: one OK button, owned by `owner`, which it keeps disabled while
// it is shown.
void showNotice(const Form& owner, std::string_view text, std::string_view caption);
// The same, owned by any window of the program (a dialog of the system).
void showNotice(HWND owner, std::string_view text, std::string_view caption);

// The system's folder browse dialog, owned by a form, rooted at the desktop.
class FolderBrowser {
 public:
  // BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_RETURNFSANCESTORS | BIF_EDITBOX
  static constexpr unsigned kDefaultFlags = 0x1D;

  explicit FolderBrowser(std::string title, unsigned flags = kDefaultFlags)
      : title_(std::move(title)), flags_(flags) {}

  // The chosen folder's file-system path, or nothing when the user cancels.
  std::optional<std::string> browse(const Form& owner) const;

 private:
  std::string title_;
  unsigned flags_;
};

}  // namespace grimlode::ui
