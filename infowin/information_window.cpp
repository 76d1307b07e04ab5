#include "infowin/information_window.h"

#include "infowin/hex_editor.h"
#include "ui/dialogs.h"

namespace grimlode {
namespace {

const ui::FontSpec kFormFont{};  // "MS Sans Serif", size 8, regular, black
// The dump columns: "Terminal" 9 bold, yellow on black, OEM character set.
const ui::FontSpec kDumpFont{"Terminal", 9, true, RGB(255, 255, 0), OEM_CHARSET};
constexpr COLORREF kDumpBackground = RGB(0, 0, 0);

}  // namespace

void tellIfHexEditorNotStarted(const LaunchOutcome& outcome, const ui::Form& owner) {
  if (!outcome.started)
    ui::showNotice(owner, hexEditorNotStartedText(outcome), kHexEditorNoticeCaption);
}

TClassChildFormEx_8B2DC60::TClassChildFormEx_8B2DC60(FileOpener& opener, FileNotices& notices,
                                                     ProcessLauncher& launcher)
    : model_(opener, notices, launcher, descriptionInput_, hexInput_, charInput_) {
  InfoForm.create({35, 105, 561, 477}, "");
  // No icon of its own: it shows the program's icon, like the main window.
  InfoForm.setIcon(L"ICON0");
  InfoForm.setFont(kFormFont);

  // Created in this order, which is also the Tab order.
  HexMemo.setFont(kDumpFont);
  HexMemo.setBackground(kDumpBackground);
  HexMemo.create(InfoForm, {9, 282, 344, 159});
  CharMemo.setFont(kDumpFont);
  CharMemo.setBackground(kDumpBackground);
  CharMemo.create(InfoForm, {374, 282, 156, 154});
  CharMemo.setUserInput(false);  // no focus, no selection, no scrolling
  InfoLabel.create(InfoForm, {15, 10, 70, 17}, "Информация");
  DescriptionMemo.create(InfoForm, {10, 45, 515, 210});
  HexEditButton.create(InfoForm, {390, 10, 90, 20}, "Hex Edit");

  // The window stays open under the notice, and after it.
  HexEditButton.onClick = [this] { tellIfHexEditorNotStarted(model_.startHexEditor(), InfoForm); };
  InfoForm.onEscapeKey = [this] { InfoForm.close(); };
  InfoForm.onShortcutKey = [this](const ui::KeyPress& key) {
    if (DescriptionFind.handleKey(key)) return true;
    if (key.key != 'A' || !key.control || key.shift) return false;
    for (ui::Memo* memo : {&HexMemo, &DescriptionMemo}) {
      if (memo->hasFocus()) {
        memo->selectAll();
        return true;
      }
    }
    return false;
  };
  InfoForm.enableTabNavigation();
}

void TClassChildFormEx_8B2DC60::doOpen(const std::string& path) {
  // An open under the notice box of another one's read does nothing (the main window stays
  // enabled under that box).
  if (!model_.open(path)) return;
  // The dump is read from its first bytes on; the character column cannot be scrolled.
  HexMemo.scrollToStart();
  CharMemo.scrollToStart();
  DescriptionMemo.scrollToStart();
  InfoForm.showModal();
  // Its Find dialog goes with the window; the next file starts without it.
  DescriptionFind.closeDialog();
}

}  // namespace grimlode
