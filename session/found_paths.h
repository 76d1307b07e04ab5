// The paths a scan's walk found, kept for its statistics run in blocks of text: a std::string
// per path costs about twice the path's text (docs/design.md, "A scan in the window program").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grimlode {

class FoundPaths {
 public:
  void add(std::string_view path);
  std::size_t size() const { return places_.size(); }
  // The path at `index`, or nothing past the last.
  std::optional<std::string> at(std::size_t index) const;
  void clear();

 private:
  struct Place {
    std::uint32_t block, offset, length;
  };
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  // Each block is reserved once and never grows past its room, so no path moves.
  std::vector<std::string> blocks_;
  std::vector<Place> places_;
};

}  // namespace grimlode
