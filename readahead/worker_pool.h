// What both read-ahead pools are made of: the mutex, the worker threads, their waits, the stop and
// the failures; why the waits are condition variables only: docs/design.md, "Layers and threads".
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "readahead/pool_growth.h"

namespace grimlode {

// One mutex guards the pool's state; every wait is on it with a predicate that the stop and a
// failure also satisfy, and every thread is joined by the destructor. A pool keeps only what is
// its own: what an item is, and what a worker does with it. Each worker has a table of open
// files of its own: an item closes the files it opens, and hands on none of them.
class WorkerPool {
 public:
  // What each worker thread does, called once with the lock held: while running(), it does an
  // item (outside the lock, through measured) or waits for one (waitForWork). What it keeps
  // from item to item lives in its own locals.
  using Work = std::function<void(std::unique_lock<std::mutex>&)>;
  // Starts a thread that runs body; tests pass one that fails.
  using ThreadStart = std::function<std::thread(std::function<void()> body)>;
  static std::thread startThread(std::function<void()> body) {
    return std::thread(std::move(body));
  }

  // Starts the pool's first threads. Declare the pool after everything its work uses: it is
  // destroyed, and its threads joined, before those are.
  WorkerPool(PoolGrowth growth, Work work, ThreadStart start = startThread);
  // Stops the workers (each leaves after its current item) and joins every thread started.
  ~WorkerPool() { stop(); }
  // The same before the destructor, for an owner that takes apart what the work used; the
  // pool then starts no thread any more.
  void stop();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::mutex& mutex() const { return mutex_; }
  // Takes the pool's mutex, trying a little while before sleeping on it: the pool's threads
  // and its user hold it only for a few bookkeeping steps at a time, and a thread put to sleep
  // on a held mutex costs two context switches, which at a folder or a claim each were most of
  // what the scan of a tree of small folders waited for.
  static void lockSpinning(std::unique_lock<std::mutex>& lock);
  std::unique_lock<std::mutex> lockSpinning() const {
    std::unique_lock lock(mutex_, std::defer_lock);
    lockSpinning(lock);
    return lock;
  }
  // Threads started so far.
  unsigned threads() const;

  // The rest is called with the lock held.

  // False once the pool is stopping: a worker then leaves.
  bool running() const { return !stopping_; }
  // A worker with nothing to do waits here until ready() or the stop.
  template <class Ready>
  void waitForWork(std::unique_lock<std::mutex>& lock, Ready ready) {
    ++idle_;
    workAvailable_.wait(lock, [&] { return stopping_ || ready(); });
    --idle_;
  }
  std::size_t idleWorkers() const { return idle_; }
  // Whether the pool's items have stopped waiting for the device (PoolGrowth::quiet).
  bool quiet() const { return growth_.quiet(); }
  // Records whether the pool's user found the item it wanted not taken by any thread yet. With
  // a thread idle the pool had a thread for it asleep, and one is woken; with every thread busy
  // the pool may be short of threads (PoolGrowth::recordBehind), and may start one more, unless
  // the user says that more threads would not help: when the items come to the pool only as
  // fast as its user takes them, a thread more would find nothing to do. An item a thread works
  // on already would come no sooner with one more.
  void userFound(bool untaken, bool moreThreadsWouldHelp = true) {
    const bool asleep = untaken && idle_ > 0;
    if (asleep) workAvailable_.notify_one();
    if (growth_.recordBehind(untaken && !asleep && moreThreadsWouldHelp) && !stopping_) startOne();
  }
  // Whether the pool may still start a thread on a spare processor when its user finds it
  // behind.
  bool mayGrowOnASpareProcessor() const { return growth_.mayGrowOnASpareProcessor(); }
  // Wakes as many idle workers as there are new items: waking all of them for one item costs
  // each a search and a time slice, and workers that are awake look again after every item.
  void wake(std::size_t items);
  void wakeAll() { workAvailable_.notify_all(); }

  // Runs work() outside the lock as one item of the pool, by a worker or by the owner's thread
  // doing an item itself. When the pool looks at this item, whether the thread waited meanwhile
  // is recorded, unless the pool is stopping by then, and may start one more thread. If work()
  // throws, the lock is left released.
  template <class Work>
  void measured(std::unique_lock<std::mutex>& lock, Work work) {
    const ThreadWaitCounter waits = growth_.measureNext() ? growth_.counter() : nullptr;
    lock.unlock();
    const std::uint64_t waitsBefore = waits ? waits() : 0;
    work();
    const bool waited = waits && waits() != waitsBefore;
    lockSpinning(lock);
    if (waits && !stopping_ && growth_.record(waited)) startOne();
  }

  // The thread that owns the pool waits here until ready(), after each handOver() of a worker.
  // A worker's failure ends the wait and is thrown here.
  template <class Ready>
  void waitForHandOver(std::unique_lock<std::mutex>& lock, Ready ready) {
    handedOver_.wait(lock, [&] { return failure_ || ready(); });
    rethrowFailure();
  }
  void handOver() { handedOver_.notify_one(); }
  // Throws what a worker failed with, if one did; the owner calls it at each hand-over, so that
  // a failure comes out on the owner's thread even when nothing waits for the failed worker.
  void rethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void startOne();
  void run();

  PoolGrowth growth_;
  const Work work_;
  const ThreadStart start_;
  mutable std::mutex mutex_;
  std::condition_variable workAvailable_;  // idle workers wait here
  std::condition_variable handedOver_;     // the owner's thread waits here
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;  // the first failure of a worker, which then ended
  // Started under the mutex, and never once stopping_ is set.
  std::vector<std::thread> threads_;
};

}  // namespace grimlode
