/*
 * Times each append to the view with a steady clock, so that the sizer can fit the next portion.
 */
#include "session/log_feed.h"

#include <chrono>

namespace grimlode {

void LogFeed::show(std::string_view text) {
  const auto started = std::chrono::steady_clock::now();
  view_.append(text);
  sizer_.taken(text.size(),
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                   .count());
}

}  // namespace grimlode
