#include "core/one_file_cache.h"

#include <span>

namespace grimlode {

OpenedFile OneFileCache::open(const std::string& path) {
  if (!holding_ || path != path_) {
    // Read into scratch room first and keep only what came: most files are far shorter.
    if (scratch_.size() < prefixBytes_) scratch_.resize(prefixBytes_);
    const HeadRead head = inner_.readHead(path, std::span(scratch_).first(prefixBytes_));
    outcome_ = head.outcome;
    if (held_) done_ = std::move(held_);
    if (outcome_ == OpenOutcome::Opened) {
      const auto bytes = std::span(scratch_).first(head.bytes);
      // The last step's file, when nothing holds it any more, is filled anew in its room.
      if (done_ && done_.use_count() == 1) {
        done_->refill(path, bytes, head.size);
        held_ = std::move(done_);
      } else {
        held_ = std::make_shared<PrefixedFile>(path, bytes, head.size, inner_);
      }
    }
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
  if (held_) done_ = std::move(held_);
  // A file reopened for a long string is closed with the step.
  if (done_ && done_.use_count() == 1) done_->clear();
}

}  // namespace grimlode
