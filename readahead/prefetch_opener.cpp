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
      workers_(PoolGrowth(std::max(1u, options.threads), options.waits), [this] { work(); }) {
  std::lock_guard lock(mutex_);
  workers_.start();
}

unsigned PrefetchOpener::threads() const {
  std::lock_guard lock(mutex_);
  return workers_.started();
}

PrefetchOpener::~PrefetchOpener() {
  {
    // Set under the mutex: a worker between its predicate check and its wait cannot miss it.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  workers_.join();
}

bool PrefetchOpener::claimable() const {
  return claimed_ < paths_.size() && claimed_ < served_ + window_.size();
}

void PrefetchOpener::wakeWorkersIfWorthIt() {
  if (idleWorkers_ == 0) return;
  const std::size_t readable =
      std::min(paths_.size(), served_ + window_.size()) - std::min(claimed_, paths_.size());
  if (readable < std::min(kWakeBatch, window_.size()) && !(finished_ && readable > 0)) return;
  // As many as have a batch to take: the others would only queue for the lock. Workers that
  // are awake take more after each batch, and the reader reads what nobody has taken.
  const std::size_t wanted = (readable + kClaimBatch - 1) / kClaimBatch;
  if (wanted >= idleWorkers_) {
    workAvailable_.notify_all();
  } else {
    for (std::size_t i = 0; i < wanted; ++i) workAvailable_.notify_one();
  }
}

void PrefetchOpener::add(std::string_view path) {
  std::lock_guard lock(mutex_);
  paths_.add(path);
  wakeWorkersIfWorthIt();
  if (readerWaiting_ && paths_.size() >= pathWanted_) readerWakes_.notify_one();
}

void PrefetchOpener::add(std::span<const std::string> paths) {
  std::lock_guard lock(mutex_);
  for (const std::string& path : paths) paths_.add(path);
  wakeWorkersIfWorthIt();
  if (readerWaiting_ && paths_.size() >= pathWanted_) readerWakes_.notify_one();
}

void PrefetchOpener::finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  workAvailable_.notify_all();
  readerWakes_.notify_one();
}

PrefetchOpener::Wait PrefetchOpener::waitForPath(std::ptrdiff_t index,
                                                 std::chrono::milliseconds timeout) {
  if (index >= 0 && taken_.holds(static_cast<std::size_t>(index))) return Wait::Ready;
  std::unique_lock lock(mutex_);
  const auto has = [&] { return index >= 0 && static_cast<std::size_t>(index) < paths_.size(); };
  if (!has() && !finished_) {
    // Waits for a batch of paths beyond the one asked for, not for each single path.
    pathWanted_ = index < 0 ? static_cast<std::size_t>(-1)
                            : static_cast<std::size_t>(index) + 1 + kReaderWakeBatch;
    readerWaiting_ = true;
    readerWakes_.wait_for(lock, timeout, [&] { return paths_.size() >= pathWanted_ || finished_; });
    readerWaiting_ = false;
  }
  if (has()) return Wait::Ready;
  return finished_ ? Wait::End : Wait::Pending;
}

std::size_t PrefetchOpener::size() const {
  std::lock_guard lock(mutex_);
  return paths_.size();
}

std::string PrefetchOpener::path(std::size_t index) const {
  if (taken_.holds(index)) return std::string(taken_.path(index));
  std::lock_guard lock(mutex_);
  return std::string(paths_[index]);
}

void PrefetchOpener::work() {
  std::vector<std::string> paths;
  std::vector<PrefetchedOpen> results;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!claimable()) {
      ++idleWorkers_;
      workAvailable_.wait(lock, [this] { return stopping_ || claimable(); });
      --idleWorkers_;
      continue;
    }
    // A few files per claim: fewer turns of the lock.
    const std::size_t first = claimed_;
    const std::size_t last =
        std::min({first + kClaimBatch, paths_.size(), served_ + window_.size()});
    claimed_ = last;
    const ThreadWaitCounter waits = workers_.counterForNextItem();
    paths.resize(last - first);
    for (std::size_t index = first; index < last; ++index) paths[index - first] = paths_[index];
    lock.unlock();
    results.clear();
    const std::uint64_t waitsBefore = waits ? waits() : 0;
    for (const std::string& path : paths)
      results.push_back(readPrefix(real_, path, prefixBytes_, real_));
    const bool waited = waits && waits() != waitsBefore;
    lock.lock();
    if (waits && !stopping_) workers_.record(waited);
    // The slots stay reserved for these indexes until they have been served.
    for (std::size_t index = first; index < last; ++index) {
      Slot& slot = slotOf(index);
      slot.result = std::move(results[index - first]);
      slot.ready = true;
    }
    if (readerWaiting_ && first <= served_ && served_ < last) readerWakes_.notify_one();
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
    const PrefetchedOpen result = std::move(taken_.results[taken_.next++]);
    ++taken_.first;
    return result.serve();
  }
  std::unique_lock lock(mutex_);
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
    const ThreadWaitCounter waits = workers_.counterForNextItem();
    lock.unlock();
    const std::uint64_t waitsBefore = waits ? waits() : 0;
    PrefetchedOpen result = readPrefix(real_, next, prefixBytes_, real_);
    const bool waited = waits && waits() != waitsBefore;
    lock.lock();
    if (waits && !stopping_) workers_.record(waited);
    Slot& taken = slotOf(index);
    taken.result = std::move(result);
    taken.ready = true;
  }
  if (!slot.ready) {
    readerWaiting_ = true;
    readerWakes_.wait(lock, [&] { return slot.ready; });
    readerWaiting_ = false;
  }
  take();
  wakeWorkersIfWorthIt();
  lock.unlock();
  const PrefetchedOpen result = std::move(taken_.results[taken_.next++]);
  ++taken_.first;
  return result.serve();
}

}  // namespace grimlode
