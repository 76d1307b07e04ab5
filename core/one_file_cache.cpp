#include "core/one_file_cache.h"

namespace grimlode {

OpenedFile OneFileCache::open(const std::string& path) {
  if (!holding_ || path != path_) {
    held_ = readPrefix(inner_, path, prefixBytes_, inner_);
    path_ = path;
    holding_ = true;
  }
  return held_.serve();
}

void OneFileCache::endStep() {
  holding_ = false;
  path_.clear();
  held_ = {};
}

}  // namespace grimlode
