#include "readahead/prefetch_opener.h"

#include <algorithm>

namespace grimlode {
namespace {
// Sleeping workers are woken once this many files wait to be read; the reader, once this many
// paths have come beyond the one it waits for (or the list is complete). Every wake-up can cost
// a time slice on a busy machine, so they are kept few.
constexpr std::size_t kWakeBatch = 16;
constexpr std::size_t kReaderWakeBatch = 256;
// Files a worker takes at a time.
constexpr std::size_t kClaimBatch = 4;
// Ready files the reader takes at a time: one turn of the lock for all of them.
constexpr std::size_t kTakeBatch = 64;
}  // namespace

std::string_view PrefetchOpener::Taken::path(std::size_t index) const {
  const std::size_t at = next + (index - first);
  const std::size_t start = at == 0 ? 0 : pathEnds[at - 1];
  return std::string_view(pathBytes).substr(start, pathEnds[at] - start);
}

PrefetchOpener::PrefetchOpener(FileOpener& real, PrefetchOptions options)
    : real_(real),
      prefixBytes_(options.prefixBytes),
      window_(std::max<std::size_t>(1, options.window)),
      pool_(PoolGrowth(std::max(1u, options.threads), options.waits),
            [this](std::unique_lock<std::mutex>& lock) { readAhead(lock); }) {}

unsigned PrefetchOpener::threads() const { return pool_.threads(); }

OpenedFile PrefetchOpener::Read::serve() const {
  if (failure) std::rethrow_exception(failure);
  return opened.serve();
}

PrefetchOpener::Read PrefetchOpener::readFile(const std::string& path) {
  Read result;
  try {
    result.opened = readPrefix(real_, path, prefixBytes_, real_);
  } catch (...) {
    // Kept for the reader, which throws it when it opens this file, as the real open would.
    result.failure = std::current_exception();
  }
  return result;
}

bool PrefetchOpener::claimable() const {
  return claimed_ < paths_.size() && claimed_ < served_ + window_.size();
}

void PrefetchOpener::wakeWorkersIfWorthIt() {
  if (pool_.idleWorkers() == 0) return;
  const std::size_t readable =
      std::min(paths_.size(), served_ + window_.size()) - std::min(claimed_, paths_.size());
  if (readable < std::min(kWakeBatch, window_.size()) && !(finished_ && readable > 0)) return;
  // As many as have a batch to take: the others would only queue for the lock. Workers that
  // are awake take more after each batch, and the reader reads what nobody has taken.
  pool_.wake((readable + kClaimBatch - 1) / kClaimBatch);
}

void PrefetchOpener::add(std::string_view path) {
  std::lock_guard lock(pool_.mutex());
  paths_.add(path);
  wakeWorkersIfWorthIt();
  if (readerWaiting_ && paths_.size() >= pathWanted_) pathsAdded_.notify_one();
}

void PrefetchOpener::add(std::span<const std::string> paths) {
  std::lock_guard lock(pool_.mutex());
  for (const std::string& path : paths) paths_.add(path);
  wakeWorkersIfWorthIt();
  if (readerWaiting_ && paths_.size() >= pathWanted_) pathsAdded_.notify_one();
}

void PrefetchOpener::finish(std::exception_ptr failure) {
  std::lock_guard lock(pool_.mutex());
  finished_ = true;
  if (failure) listFailure_ = std::move(failure);
  pool_.wakeAll();
  pathsAdded_.notify_one();
}

PrefetchOpener::Wait PrefetchOpener::waitForPath(std::ptrdiff_t index,
                                                 std::chrono::milliseconds timeout) {
  if (index >= 0 && taken_.holds(static_cast<std::size_t>(index))) return Wait::Ready;
  std::unique_lock lock(pool_.mutex());
  const auto has = [&] { return index >= 0 && static_cast<std::size_t>(index) < paths_.size(); };
  if (!has() && !finished_) {
    // Waits for a batch of paths beyond the one asked for, not for each single path.
    pathWanted_ = index < 0 ? static_cast<std::size_t>(-1)
                            : static_cast<std::size_t>(index) + 1 + kReaderWakeBatch;
    readerWaiting_ = true;
    pathsAdded_.wait_for(lock, timeout, [&] { return paths_.size() >= pathWanted_ || finished_; });
    readerWaiting_ = false;
  }
  if (has()) return Wait::Ready;
  if (!finished_) return Wait::Pending;
  if (listFailure_) std::rethrow_exception(listFailure_);
  return Wait::End;
}

std::size_t PrefetchOpener::size() const {
  std::lock_guard lock(pool_.mutex());
  return paths_.size();
}

std::string PrefetchOpener::path(std::size_t index) const {
  if (taken_.holds(index)) return std::string(taken_.path(index));
  std::lock_guard lock(pool_.mutex());
  return std::string(paths_[index]);
}

void PrefetchOpener::readAhead(std::unique_lock<std::mutex>& lock) {
  // Kept from claim to claim with their room.
  std::vector<std::string> paths;
  std::vector<Read> results;
  while (pool_.running()) {
    if (!claimable()) {
      pool_.waitForWork(lock, [this] { return claimable(); });
      continue;
    }
    // A few files per claim: fewer turns of the lock.
    const std::size_t first = claimed_;
    const std::size_t last =
        std::min({first + kClaimBatch, paths_.size(), served_ + window_.size()});
    claimed_ = last;
    paths.resize(last - first);
    for (std::size_t index = first; index < last; ++index) paths[index - first] = paths_[index];
    pool_.measured(lock, [&] {
      results.clear();
      for (const std::string& path : paths) results.push_back(readFile(path));
    });
    // The slots stay reserved for these indexes until they have been served.
    for (std::size_t index = first; index < last; ++index) {
      Slot& slot = slotOf(index);
      slot.result = std::move(results[index - first]);
      slot.ready = true;
    }
    if (readerWaiting_ && first <= served_ && served_ < last) pool_.handOver();
  }
}

void PrefetchOpener::take() {
  taken_.first = served_;
  taken_.next = 0;
  taken_.results.clear();
  taken_.pathBytes.clear();
  taken_.pathEnds.clear();
  // Ready files have been claimed, so none of them lies beyond the window.
  std::size_t index = served_;
  while (index < served_ + kTakeBatch && index < claimed_ && slotOf(index).ready) {
    Slot& slot = slotOf(index);
    taken_.results.push_back(std::move(slot.result));
    slot = Slot{};
    taken_.pathBytes += paths_[index];
    taken_.pathEnds.push_back(taken_.pathBytes.size());
    ++index;
  }
}

OpenedFile PrefetchOpener::open(const std::string& path) {
  if (taken_.holds(taken_.first)) {
    if (taken_.path(taken_.first) != path) return real_.open(path);
    const Read result = std::move(taken_.results[taken_.next++]);
    ++taken_.first;
    return result.serve();
  }
  std::unique_lock lock(pool_.mutex());
  pool_.rethrowFailure();
  // The files served since the last take free their places in the window.
  served_ = taken_.first;
  if (served_ >= paths_.size() || paths_[served_] != path) {
    wakeWorkersIfWorthIt();
    lock.unlock();
    return real_.open(path);
  }
  Slot& slot = slotOf(served_);
  // While its file is not ready, the reader reads the next file nobody has taken yet: sleeping
  // and being woken again would cost more than the read.
  while (!slot.ready && claimable()) {
    const std::size_t index = claimed_++;
    const std::string next(paths_[index]);
    // The reader's own reads tell as well as the workers' whether the disk keeps reads waiting:
    // a fast reader reads most files itself while the workers wait on theirs.
    Read result;
    pool_.measured(lock, [&] { result = readFile(next); });
    Slot& taken = slotOf(index);
    taken.result = std::move(result);
    taken.ready = true;
  }
  if (!slot.ready) {
    readerWaiting_ = true;
    pool_.waitForHandOver(lock, [&] { return slot.ready; });
    readerWaiting_ = false;
  }
  take();
  wakeWorkersIfWorthIt();
  lock.unlock();
  const Read result = std::move(taken_.results[taken_.next++]);
  ++taken_.first;
  return result.serve();
}

}  // namespace grimlode
