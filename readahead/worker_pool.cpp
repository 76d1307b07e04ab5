#include "readahead/worker_pool.h"

#include <utility>

#include "platform/pool_services.h"

namespace grimlode {
namespace {

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

WorkerPool::WorkerPool(PoolGrowth growth, Work work, ThreadStart start)
    : growth_(growth), work_(std::move(work)), start_(std::move(start)) {
  std::lock_guard lock(mutex_);
  for (unsigned i = 0; i < growth_.threads(); ++i) startOne();
}

void WorkerPool::stop() {
  {
    // Set under the mutex: a worker between its predicate check and its wait cannot miss it.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
  growth_.giveBackProcessors();
}

unsigned WorkerPool::threads() const {
  std::lock_guard lock(mutex_);
  return static_cast<unsigned>(threads_.size());
}

void WorkerPool::lockSpinning(std::unique_lock<std::mutex>& lock) {
  // Some microseconds at most: about what a holder takes, and far less than a sleep and a
  // wake-up cost.
  constexpr int kTries = 200;
  for (int i = 0; i < kTries; ++i) {
    if (lock.try_lock()) return;
    spinPause();
  }
  lock.lock();
}

void WorkerPool::wake(std::size_t items) {
  if (items >= idle_) {
    if (idle_ > 0) workAvailable_.notify_all();
  } else {
    for (std::size_t i = 0; i < items; ++i) workAvailable_.notify_one();
  }
}

void WorkerPool::startOne() {
  // Room first, so that a thread once started always has its place to be joined from.
  try {
    threads_.reserve(threads_.size() + 1);
    threads_.push_back(start_([this] { run(); }));
  } catch (...) {
    // No more threads to be had (std::system_error, std::bad_alloc): the ones running, and the
    // owner's own thread, do the work.
  }
}

void WorkerPool::run() {
  useOwnFileTable();
  try {
    std::unique_lock lock(mutex_);
    work_(lock);
  } catch (...) {
    // Handed to the owner's thread, which throws it at its next hand-over; this thread ends.
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
    handedOver_.notify_all();
  }
}

}  // namespace grimlode
