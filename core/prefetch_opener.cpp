#include "core/prefetch_opener.h"

#include <algorithm>

namespace grimlode {

PrefetchOpener::PrefetchOpener(FileOpener& real, PrefetchOptions options)
    : real_(real),
      prefixBytes_(options.prefixBytes),
      window_(std::max<std::size_t>(1, options.window)) {
  const unsigned threads = std::max(1u, options.threads);
  workers_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i)
    workers_.emplace_back([this](std::stop_token stop) { work(stop); });
}

PrefetchOpener::~PrefetchOpener() {
  for (auto& worker : workers_) worker.request_stop();
  changed_.notify_all();
  workers_.clear();  // joins
}

void PrefetchOpener::add(std::string_view path) {
  {
    std::lock_guard lock(mutex_);
    paths_.add(path);
  }
  changed_.notify_all();
}

void PrefetchOpener::finish() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

PrefetchOpener::Wait PrefetchOpener::waitForPath(std::ptrdiff_t index,
                                                 std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const auto has = [&] { return index >= 0 && static_cast<std::size_t>(index) < paths_.size(); };
  changed_.wait_for(lock, timeout, [&] { return has() || finished_; });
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

void PrefetchOpener::work(std::stop_token stop) {
  const auto claimable = [this] {
    return claimed_ < paths_.size() && claimed_ < served_ + window_.size();
  };
  std::unique_lock lock(mutex_);
  while (changed_.wait(lock, stop, claimable) && !stop.stop_requested()) {
    const std::size_t index = claimed_++;
    const std::string path(paths_[index]);
    lock.unlock();
    PrefetchedOpen result = readPrefix(real_, path, prefixBytes_, real_);
    lock.lock();
    // The slot stays reserved for this index until it has been served.
    Slot& slot = slotOf(index);
    slot.result = std::move(result);
    slot.ready = true;
    changed_.notify_all();
  }
}

OpenedFile PrefetchOpener::open(const std::string& path) {
  std::unique_lock lock(mutex_);
  if (served_ >= paths_.size() || paths_[served_] != path) {
    lock.unlock();
    return real_.open(path);
  }
  Slot& slot = slotOf(served_);
  changed_.wait(lock, [&] { return slot.ready; });
  const PrefetchedOpen result = std::move(slot.result);
  slot = Slot{};
  ++served_;
  lock.unlock();
  changed_.notify_all();  // a place in the window is free
  return result.serve();
}

}  // namespace grimlode
