// Shows the log of a scan in the log memo in portions short enough for the window to keep
// answering: an edit control lays out every line it takes (under Wine some tens of
// microseconds a line, so a full log of 100,000 files would block the window for most of a
// minute in one step). The portion size follows the time the last portions took.
#pragma once

#include <cstddef>
#include <string_view>

#include "ui/memo.h"

namespace grimlode {

class LogFeed {
 public:
  explicit LogFeed(ui::Memo& memo) : memo_(memo) {}

  // How much text the next portion should hold (bytes of UTF-8).
  std::size_t portionBytes() const { return portionBytes_; }
  // Appends the text at the end of the memo (the view follows to the end) and learns from the
  // time it took.
  void show(std::string_view text);

 private:
  ui::Memo& memo_;
  std::size_t portionBytes_ = 64 * 1024;
};

}  // namespace grimlode
