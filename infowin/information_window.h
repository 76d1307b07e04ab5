// TClassChildFormEx_8B2DC60: the modal window that shows one file: its description, the hex
// and character columns of its 513 leading bytes, and "Hex Edit".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/file_access.h"
#include "core/process_launcher.h"
#include "core/shown_text.h"
#include "infowin/info_window_model.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/memo.h"
#include "ui/text_finder.h"

namespace grimlode {

// A memo as the model's add and clear inputs; a line too long for an edit control to wrap in
// reasonable time is shown cut short.
class MemoInput : public MemoSink {
 public:
  explicit MemoInput(ui::Memo& memo) : memo_(memo) {}
  void add(const std::string& utf8) override { memo_.add(shortenLongLines(utf8)); }
  void clear() override { memo_.clear(); }

 private:
  ui::Memo& memo_;
};

// When the hex editor did not start: a notice owned by `owner` names "hexed.exe" and where it
// was looked for. Nothing when it started.
void tellIfHexEditorNotStarted(const LaunchOutcome& outcome, const ui::Form& owner);

class TClassChildFormEx_8B2DC60 {
 public:
  static constexpr std::array<std::string_view, 1> kWorkPoints = {"doOpen"};
  static constexpr std::array<std::string_view, 1> kVarPoints = {"IntAr"};

  // Builds the hidden window; it stays hidden until the first doOpen and is reused by every one.
  TClassChildFormEx_8B2DC60(FileOpener& opener, FileNotices& notices, ProcessLauncher& launcher);
  TClassChildFormEx_8B2DC60(const TClassChildFormEx_8B2DC60&) = delete;
  TClassChildFormEx_8B2DC60& operator=(const TClassChildFormEx_8B2DC60&) = delete;

  // Fills the window for the file and shows it modally; returns after the user closed it. Does
  // nothing while another open is under way.
  void doOpen(const std::string& path);

  ui::Form InfoForm;
  ui::Memo HexMemo;
  ui::Memo CharMemo;
  ui::Label InfoLabel;
  ui::Memo DescriptionMemo;
  ui::Button HexEditButton;
  // Ctrl+F, F3 and Shift+F3 in the window search the description.
  ui::TextFinder DescriptionFind{InfoForm, DescriptionMemo};

 private:
  MemoInput descriptionInput_{DescriptionMemo};
  MemoInput hexInput_{HexMemo};
  MemoInput charInput_{CharMemo};
  InfoWindowModel model_;
};

}  // namespace grimlode
