#include "ui/text_finder.h"

#include "platform/win32/utf16.h"
#include "ui/dialogs.h"

namespace grimlode::ui {

TextFinder::TextFinder(Form& owner, FindTarget& target) : owner_(owner), target_(target) {
  dialog_.onFindNext = [this](const FindDialog::Request& request) {
    find(request, dialog_.handle());
  };
}

bool TextFinder::handleKey(const KeyPress& key) {
  if (key.key == 'F' && key.control && !key.shift) {
    if (!key.repeat) openDialog();
    return true;
  }
  if (key.key == VK_F3 && !key.control) {
    findAgain(!key.shift);
    return true;
  }
  return false;
}

void TextFinder::openDialog() { dialog_.open(owner_); }

void TextFinder::findAgain(bool down) {
  if (!last_) {
    openDialog();
    return;
  }
  FindDialog::Request request = *last_;
  request.down = down;
  find(request, dialog_.isOpen() && GetActiveWindow() == dialog_.handle() ? dialog_.handle()
                                                                          : owner_.handle());
}

void TextFinder::find(const FindDialog::Request& request, HWND noticeOwner) {
  if (request.what.empty()) return;
  last_ = request;
  const TextRange selected = target_.selection();
  const std::u16string what(request.what.begin(), request.what.end());
  const SearchOptions options{request.down, request.matchCase, request.wholeWord};
  std::optional<TextRange> found;
  target_.withText([&](const SearchedText& text) {
    found = findInText(text, what, request.down ? selected.end : selected.start, options);
  });
  if (found) {
    target_.select(*found);
  } else {
    showNotice(noticeOwner, notFoundNoticeText(toUtf8(request.what)), kNotFoundCaption);
  }
}

}  // namespace grimlode::ui
