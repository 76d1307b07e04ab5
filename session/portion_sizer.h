// Sizes the portions of a long text handed to a control one at a time, so that each takes about
// a target time while the control's cost per change grows (docs/design.md, "The log under Wine").
#pragma once

#include <array>
#include <cstddef>

namespace grimlode {

class PortionSizer {
 public:
  struct Settings {
    double targetMilliseconds = 250.0;
    std::size_t firstBytes = 64 * 1024;
    std::size_t smallestBytes = 8 * 1024;
    std::size_t largestBytes = 4 * 1024 * 1024;
  };

  PortionSizer() : PortionSizer(Settings{}) {}
  explicit PortionSizer(const Settings& settings);

  // How many bytes the next portion should hold.
  std::size_t nextBytes() const { return next_; }
  // Learns from a portion just taken: its size and the time it took.
  void taken(std::size_t bytes, double milliseconds);

  // The fixed part learned so far (0 until known).
  double fixedMilliseconds() const { return fixed_; }

 private:
  Settings settings_;
  std::size_t next_;
  double perByte_ = 0.0;
  double fixed_ = 0.0;
  // The fixed parts of the last three portions, the newest first; fixed_ is their median, so
  // one slow portion (a paint, a busy moment) does not swing the next.
  std::array<double, 3> recentFixed_{};
  std::size_t recentCount_ = 0;
};

}  // namespace grimlode
