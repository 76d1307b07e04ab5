#include "core/prefetch_opener.h"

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
}  // namespace

PrefetchOpener::PrefetchOpener(FileOpener& real, PrefetchOptions options)
    : real_(real),
      prefixBytes_(options.prefixBytes),
      window_(std::max<std::size_t>(1, options.window)) {
  const unsigned threads = std::max(1u, options.threads);
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

PrefetchOpener::~PrefetchOpener() {
  {
    // Set under the mutex: a worker between its predicate check and its wait cannot miss it.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool PrefetchOpener::claimable() const {
  return claimed_ < paths_.size() && claimed_ < served_ + window_.size();
}

void PrefetchOpener::wakeWorkersIfWorthIt() {
  if (idleWorkers_ == 0) return;
  const std::size_t readable =
      std::min(paths_.size(), served_ + window_.size()) - std::min(claimed_, paths_.size());
  if (readable >= std::min(kWakeBatch, window_.size()) || (finished_ && readable > 0))
    workAvailable_.notify_all();
}

void PrefetchOpener::add(std::string_view path) {
  std::lock_guard lock(mutex_);
  paths_.add(path);
  wakeWorkersIfWorthIt();
  if (readerWaiting_ && paths_.size() >= pathWanted_) readerWakes_.notify_one();
}

void PrefetchOpener::add(const std::vector<std::string>& paths) {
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
  std::lock_guard lock(mutex_);
  return std::string(paths_[index]);
}

void PrefetchOpener::work() {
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
    std::vector<std::string> paths;
    for (std::size_t index = first; index < last; ++index) paths.emplace_back(paths_[index]);
    lock.unlock();
    std::vector<PrefetchedOpen> results;
    for (const std::string& path : paths)
      results.push_back(readPrefix(real_, path, prefixBytes_, real_));
    lock.lock();
    // The slots stay reserved for these indexes until they have been served.
    for (std::size_t index = first; index < last; ++index) {
      Slot& slot = slotOf(index);
      slot.result = std::move(results[index - first]);
      slot.ready = true;
    }
    if (readerWaiting_ && first <= served_ && served_ < last) readerWakes_.notify_one();
  }
}

OpenedFile PrefetchOpener::open(const std::string& path) {
  std::unique_lock lock(mutex_);
  if (served_ >= paths_.size() || paths_[served_] != path) {
    lock.unlock();
    return real_.open(path);
  }
  Slot& slot = slotOf(served_);
  // While its file is not ready, the reader reads the next file nobody has taken yet: sleeping
  // and being woken again would cost more than the read.
  while (!slot.ready && claimable()) {
    const std::size_t index = claimed_++;
    const std::string next(paths_[index]);
    lock.unlock();
    PrefetchedOpen result = readPrefix(real_, next, prefixBytes_, real_);
    lock.lock();
    Slot& taken = slotOf(index);
    taken.result = std::move(result);
    taken.ready = true;
  }
  if (!slot.ready) {
    readerWaiting_ = true;
    readerWakes_.wait(lock, [&] { return slot.ready; });
    readerWaiting_ = false;
  }
  const PrefetchedOpen result = std::move(slot.result);
  slot = Slot{};
  ++served_;
  wakeWorkersIfWorthIt();
  lock.unlock();
  return result.serve();
}

}  // namespace grimlode
