/*
 * Keeps the outcome and prefix of the last path opened, so repeated opens share one PrefixedFile
 * until endStep or another path replaces it.
 */
#include "core/one_file_cache.h"

namespace grimlode {

OpenedFile OneFileCache::open(const std::string& path) {
  if (!holding_ || path != path_) {
    PrefetchedOpen read = readPrefix(inner_, path, prefixBytes_, inner_);
    outcome_ = read.outcome;
    held_ = std::move(read.file);
    path_ = path;
    holding_ = true;
  }
  OpenedFile opened;
  opened.outcome = outcome_;
  // Shared ownership keeps sources handed out earlier readable after endStep.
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
