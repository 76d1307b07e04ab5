// Text appended to large blocks whose bytes never move; a block's pages are mapped in one call when
// it is made (docs/design.md, "What a file costs beyond its open, read and close").
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/pool_services.h"

namespace grimlode {

class TextBlocks {
 public:
  struct Place {
    std::uint32_t block, offset;
  };

  // Appends text within one block (a text longer than a block has a block of its own).
  Place add(std::string_view text) {
    if (blocks_.empty() || blocks_.back().size() + text.size() > blocks_.back().capacity()) {
      blocks_.emplace_back();
      blocks_.back().reserve(std::max(kBlockBytes, text.size()));
      mapPagesAhead(blocks_.back().data(), blocks_.back().capacity());
    }
    std::string& block = blocks_.back();
    const Place place{static_cast<std::uint32_t>(blocks_.size() - 1),
                      static_cast<std::uint32_t>(block.size())};
    block.append(text);
    bytes_ += text.size();
    return place;
  }
  // Valid until clear(): blocks never move their bytes.
  std::string_view at(Place place, std::size_t length) const {
    return std::string_view(blocks_[place.block]).substr(place.offset, length);
  }
  std::size_t bytes() const { return bytes_; }
  // The text, block by block in order.
  const std::deque<std::string>& blocks() const { return blocks_; }
  void clear() {
    blocks_.clear();
    bytes_ = 0;
  }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  std::deque<std::string> blocks_;
  std::size_t bytes_ = 0;
};

}  // namespace grimlode
