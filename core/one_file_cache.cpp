#include "core/one_file_cache.h"

#include <span>

namespace grimlode {

OpenedFile OneFileCache::open(const std::string& path) {
  if (!holding_ || path != path_) {
    // Read into scratch room first and keep only what came: most files are far shorter.
    if (scratch_.size() < prefixBytes_) scratch_.resize(prefixBytes_);
    const HeadRead head = inner_.readHead(path, std::span(scratch_).first(prefixBytes_));
    outcome_ = head.outcome;
    held_ = outcome_ == OpenOutcome::Opened
                ? std::make_shared<PrefixedFile>(path, std::span(scratch_).first(head.bytes),
                                                 head.size, inner_)
                : nullptr;
    path_ = path;
    holding_ = true;
  }
  OpenedFile opened;
  opened.outcome = outcome_;
  if (held_) opened.source = std::make_unique<PrefixedFileSource>(held_);
  return opened;
}

void OneFileCache::endStep() {
  holding_ = false;
  path_.clear();
  outcome_ = OpenOutcome::NotFound;
  held_.reset();
}

}  // namespace grimlode
