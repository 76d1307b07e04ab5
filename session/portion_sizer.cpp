#include "session/portion_sizer.h"

#include <algorithm>
#include <cstddef>

namespace grimlode {

PortionSizer::PortionSizer(const Settings& settings)
    : settings_(settings), next_(settings.firstBytes) {}

void PortionSizer::taken(std::size_t bytes, double milliseconds) {
  // A portion much smaller than asked for (the end of what was there) says little.
  if (bytes < settings_.smallestBytes || bytes < next_ / 2 || milliseconds <= 0.0) return;
  const double perByte = milliseconds / static_cast<double>(bytes);
  // The cheapest portion per byte is the closest to the proportional part alone: the first
  // portions pay almost no fixed part.
  if (perByte_ == 0.0 || perByte < perByte_) perByte_ = perByte;
  const double fixed = std::max(0.0, milliseconds - perByte_ * static_cast<double>(bytes));
  std::rotate(recentFixed_.rbegin(), recentFixed_.rbegin() + 1, recentFixed_.rend());
  recentFixed_[0] = fixed;
  recentCount_ = std::min<std::size_t>(recentCount_ + 1, recentFixed_.size());
  // The median of three; of fewer, the lower.
  std::array<double, 3> sorted = recentFixed_;
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(recentCount_));
  fixed_ = sorted[(recentCount_ - 1) / 2];

  const double target = settings_.targetMilliseconds;
  // Work on the text itself fills what the fixed part leaves of the target; once the fixed
  // part eats most of it, at least half the target still goes to the text, so the portions
  // never shrink to where the fixed part is all they cost.
  const double forText = std::max(target - fixed_, std::min(fixed_, target / 2.0));
  const double wanted = forText / perByte_;
  next_ = static_cast<std::size_t>(std::clamp(wanted, static_cast<double>(settings_.smallestBytes),
                                              static_cast<double>(settings_.largestBytes)));
}

}  // namespace grimlode
