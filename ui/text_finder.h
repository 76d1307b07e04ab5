// Find in one text view, as Windows text views do: Ctrl+F opens the system's Find dialog, owned
// by the view's form; F3 and Shift+F3 find the next and the previous match of the last search,
// with or without the dialog. A search starts at the selection (down from its end, up from its
// start), selects the match and scrolls it into view; when there is none up to the text's end
// (or start) a notice of ours says so, with the text looked for.
#pragma once

#include <optional>

#include "ui/find_dialog.h"
#include "ui/find_target.h"
#include "ui/form.h"

namespace grimlode::ui {

class TextFinder {
 public:
  TextFinder(Form& owner, FindTarget& target);
  TextFinder(const TextFinder&) = delete;
  TextFinder& operator=(const TextFinder&) = delete;

  // Ctrl+F, F3 and Shift+F3: true for these, which it has acted on.
  bool handleKey(const KeyPress& key);
  void openDialog();
  // The last search again, down or up; the dialog when there was none.
  void findAgain(bool down);
  void closeDialog() { dialog_.close(); }

 private:
  void find(const FindDialog::Request& request, HWND noticeOwner);

  Form& owner_;
  FindTarget& target_;
  FindDialog dialog_;
  std::optional<FindDialog::Request> last_;
};

}  // namespace grimlode::ui
