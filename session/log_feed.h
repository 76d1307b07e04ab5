// Feeds a scan's log to the log memo in portions short enough for the window to keep answering,
// each aimed at 150 ms (docs/design.md, "The log under Wine").
#pragma once

#include <cstddef>
#include <string_view>

#include "session/portion_sizer.h"
#include "ui/memo.h"

namespace grimlode {

class LogFeed {
 public:
  explicit LogFeed(ui::Memo& memo) : memo_(memo) {}

  // How much text the next portion should hold (bytes of UTF-8).
  std::size_t portionBytes() const { return sizer_.nextBytes(); }
  // Appends the text at the end of the memo, the view staying where it is (painting the last
  // lines of a long text is slow under Wine), and learns from the time it took. The whole log
  // is expected to reach `expectedTotal` bytes (0: not known).
  void show(std::string_view text, std::size_t expectedTotal);
  // Empties the memo: a new log begins.
  void clear() { memo_.clear(); }
  // Shows the last lines: at the end of the log, and while a notice's box is open.
  void showEnd() { memo_.scrollToEnd(); }
  ui::Memo::View view() const { return memo_.view(); }
  void restoreView(const ui::Memo::View& view) { memo_.restoreView(view); }

 private:
  ui::Memo& memo_;
  // Aimed at 250 ms, the longest waits were 267-294 ms at 100,000 files; at 150 ms, 185 ms, in
  // the same total time.
  PortionSizer sizer_{{.targetMilliseconds = 150.0}};
};

}  // namespace grimlode
