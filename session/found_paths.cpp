/*
 * Packs paths end to end into text blocks and notes each one's block, offset and length, from
 * which at() copies it out.
 */
#include "session/found_paths.h"

#include <algorithm>

namespace grimlode {

void FoundPaths::add(std::string_view path) {
  if (blocks_.empty() || blocks_.back().size() + path.size() > blocks_.back().capacity()) {
    blocks_.emplace_back();
    // A path longer than kBlockBytes gets a block with room for all of it.
    blocks_.back().reserve(std::max(kBlockBytes, path.size()));
  }
  std::string& block = blocks_.back();
  // Recorded before the append, while the block's size is still this path's offset.
  places_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1),
                     static_cast<std::uint32_t>(block.size()),
                     static_cast<std::uint32_t>(path.size())});
  block.append(path);
}

std::optional<std::string> FoundPaths::at(std::size_t index) const {
  if (index >= places_.size()) return std::nullopt;
  const Place place = places_[index];
  return blocks_[place.block].substr(place.offset, place.length);
}

void FoundPaths::clear() {
  blocks_.clear();
  places_.clear();
}

}  // namespace grimlode
