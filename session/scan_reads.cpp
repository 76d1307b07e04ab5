#include "session/scan_reads.h"

#include <utility>

#include "readahead/prefetch_opener.h"

namespace grimlode {
namespace {
// Paths the walk hands to the read-ahead at a time: one turn of its lock for the lot.
constexpr std::size_t kPathBatch = 64;
}  // namespace

ScanReads::ScanReads(FileOpener& real, std::function<bool(const std::string&)> namesAFile,
                     ScanReadsOptions options)
    : real_(real), namesAFile_(std::move(namesAFile)), options_(options) {}

ScanReads::~ScanReads() { end(); }

void ScanReads::begin() {
  end();
  // No wait counter: all threads start at once (Windows keeps no cheap count of a thread's
  // waits to grow by).
  ahead_ = std::make_unique<PrefetchOpener>(
      real_, PrefetchOptions{.threads = options_.threads, .window = options_.window});
}

void ScanReads::add(const std::string& path) {
  if (!ahead_) return;
  pending_.push_back(path);
  if (pending_.size() >= kPathBatch) handOverPaths();
}

void ScanReads::handOverPaths() {
  if (pending_.empty()) return;
  ahead_->add(pending_);
  pending_.clear();
}

void ScanReads::walkEnded() {
  if (!ahead_) return;
  handOverPaths();
  ahead_->finish();
}

std::optional<std::string> ScanReads::pathAt(std::size_t index) const {
  if (!ahead_ || index >= ahead_->size()) return std::nullopt;
  return ahead_->path(index);
}

void ScanReads::end() {
  pending_.clear();
  if (!ahead_) return;
  ahead_->finish();
  ahead_.reset();
}

OpenedFile ScanReads::open(const std::string& path) {
  if (!ahead_) return real_.open(path);
  OpenedFile opened = ahead_->open(path);
  // A file that did not open when it was read ahead is tried again at its turn, as the run
  // would have tried it; one that opened then must still be there now.
  if (opened.outcome != OpenOutcome::Opened) return real_.open(path);
  if (!namesAFile_(path)) return {};
  return opened;
}

HeadRead ScanReads::readHead(const std::string& path, std::span<std::uint8_t> head) {
  if (!ahead_) return real_.readHead(path, head);
  HeadRead read = ahead_->readHead(path, head);
  if (read.outcome != OpenOutcome::Opened) return real_.readHead(path, head);
  if (!namesAFile_(path)) return {};
  return read;
}

}  // namespace grimlode
