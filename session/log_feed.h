// Feeds a scan's log to the log view in portions short enough for the window to keep answering
// (docs/design.md, "The log under Wine").
#pragma once

#include <cstddef>
#include <string_view>

#include "session/portion_sizer.h"
#include "ui/log_view.h"

namespace grimlode {

class LogFeed {
 public:
  explicit LogFeed(ui::LogView& view) : view_(view) {}

  // How much text the next portion should hold (bytes of UTF-8).
  std::size_t portionBytes() const { return sizer_.nextBytes(); }
  // Appends the text at the end of the view, the view and the selection staying where they are,
  // and learns from the time it took.
  void show(std::string_view text);
  // Empties the view: a new log begins.
  void clear() { view_.clear(); }
  // Shows the last lines: at the end of the log, and while a notice's box is open.
  void showEnd() { view_.scrollToEnd(); }
  ui::LogView::View view() const { return view_.view(); }
  void restoreView(const ui::LogView::View& view) { view_.restoreView(view); }

 private:
  ui::LogView& view_;
  PortionSizer sizer_{{.targetMilliseconds = 150.0}};
};

}  // namespace grimlode
