// What the Find dialog searches: a text view that gives its selection, selects a match and shows
// it, and lends its text in the pieces it keeps it in.
#pragma once

#include <functional>

#include "core/text_search.h"

namespace grimlode::ui {

class FindTarget {
 public:
  virtual TextRange selection() const = 0;
  // Selects the range and scrolls it into view.
  virtual void select(TextRange range) = 0;
  // Calls `use` with the text as the view shows it now; it does not change meanwhile.
  virtual void withText(const std::function<void(const SearchedText& text)>& use) const = 0;

 protected:
  ~FindTarget() = default;
};

}  // namespace grimlode::ui
