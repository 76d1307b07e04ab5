// An append-only list of paths stored back to back in large blocks: about the bytes of the
// paths themselves plus a few bytes each, with no copying as it grows. A block's pages are
// mapped in one call when it is made: on a warm cache the walk fills megabytes of fresh
// blocks, and a fault per page cost more of the scan than the paths' copying.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory_pages.h"

namespace grimlode {

class PathList {
 public:
  void add(std::string_view path) {
    if (blocks_.empty() || blocks_.back().size() + path.size() > blocks_.back().capacity()) {
      blocks_.emplace_back();
      blocks_.back().reserve(std::max(kBlockBytes, path.size()));
      mapPagesAhead(blocks_.back().data(), blocks_.back().capacity());
    }
    std::string& block = blocks_.back();
    refs_.push_back(Ref{static_cast<std::uint32_t>(blocks_.size() - 1),
                        static_cast<std::uint32_t>(block.size()),
                        static_cast<std::uint32_t>(path.size())});
    block.append(path);
  }
  std::size_t size() const { return refs_.size(); }
  // Valid until the list is destroyed: blocks never move their bytes.
  std::string_view operator[](std::size_t index) const {
    const Ref& ref = refs_[index];
    return std::string_view(blocks_[ref.block]).substr(ref.offset, ref.length);
  }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  struct Ref {
    std::uint32_t block, offset, length;
  };
  std::deque<std::string> blocks_;
  std::deque<Ref> refs_;
};

}  // namespace grimlode
