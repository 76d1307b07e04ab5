#include "app/log_feed.h"

#include <algorithm>
#include <chrono>

namespace grimlode {
namespace {

// The time one portion should take: the window answers between two portions.
constexpr double kPortionMilliseconds = 60.0;
constexpr std::size_t kSmallestPortion = 8 * 1024;
constexpr std::size_t kLargestPortion = 4 * 1024 * 1024;

}  // namespace

void LogFeed::show(std::string_view text) {
  const auto started = std::chrono::steady_clock::now();
  memo_.appendOutOfView(text);
  const double spent =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  // A short text says little about the speed: learn only from portions of some size.
  if (text.size() < portionBytes_ / 2 || spent <= 0.0) return;
  const double bytesPerMillisecond = static_cast<double>(text.size()) / spent;
  const auto wanted = static_cast<std::size_t>(bytesPerMillisecond * kPortionMilliseconds);
  portionBytes_ = std::clamp(wanted, kSmallestPortion, kLargestPortion);
}

}  // namespace grimlode
