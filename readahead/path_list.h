// An append-only list of paths stored back to back in text blocks: about the bytes of the paths
// themselves plus a few bytes each, with no copying as it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "readahead/text_blocks.h"

namespace grimlode {

class PathList {
 public:
  void add(std::string_view path) {
    refs_.push_back(Ref{text_.add(path), static_cast<std::uint32_t>(path.size())});
  }
  std::size_t size() const { return refs_.size(); }
  // Valid until the list is destroyed: blocks never move their bytes.
  std::string_view operator[](std::size_t index) const {
    const Ref& ref = refs_[index];
    return text_.at(ref.place, ref.length);
  }

 private:
  struct Ref {
    TextBlocks::Place place;
    std::uint32_t length;
  };
  TextBlocks text_;
  std::deque<Ref> refs_;
};

}  // namespace grimlode
