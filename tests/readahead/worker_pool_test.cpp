// What both read-ahead pools stand on: threads whose start fails leave the pool with the ones
// that started, a worker's failure reaches the owner's thread, a user that finds the pool behind
// wakes an idle thread or, with every thread busy, makes it grow (never onto work that more threads
// cannot do sooner), and the end joins every thread.
#include "readahead/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace grimlode {
namespace {

// A pool of the simplest kind: its items are numbers, and doing one calls `does` with it. As in
// both read-ahead pools, the owner also does items itself, so it gets to the end with any
// number of threads.
class NumberPool {
 public:
  NumberPool(PoolGrowth growth, std::function<void(std::size_t)> does,
             WorkerPool::ThreadStart start = WorkerPool::startThread)
      : does_(std::move(does)),
        pool_(
            growth,
            [this](std::unique_lock<std::mutex>& lock) {
              while (pool_.running()) doOne(lock);
            },
            std::move(start)) {}

  void add(std::size_t items) {
    std::lock_guard lock(pool_.mutex());
    added_ += items;
    pool_.wake(items);
  }
  // Does the items nobody has taken, then waits for the others; throws a worker's failure.
  void finish(bool helping) {
    std::unique_lock lock(pool_.mutex());
    while (helping && taken_ < added_) doOne(lock);
    pool_.waitForHandOver(lock, [&] { return done_ == added_; });
  }
  unsigned threads() const { return pool_.threads(); }
  // Returns once every thread started waits for work.
  void waitUntilIdle() {
    const unsigned started = pool_.threads();
    while (true) {
      {
        std::lock_guard lock(pool_.mutex());
        if (pool_.idleWorkers() == started) return;
      }
      std::this_thread::yield();
    }
  }
  void userFound(bool untaken, bool moreThreadsWouldHelp = true) {
    std::lock_guard lock(pool_.mutex());
    pool_.userFound(untaken, moreThreadsWouldHelp);
  }

 private:
  void doOne(std::unique_lock<std::mutex>& lock) {
    if (taken_ == added_) {
      pool_.waitForWork(lock, [&] { return taken_ < added_; });
      return;
    }
    const std::size_t item = taken_++;
    pool_.measured(lock, [&] { does_(item); });
    ++done_;
    pool_.handOver();
  }

  const std::function<void(std::size_t)> does_;
  std::size_t added_ = 0, taken_ = 0, done_ = 0;
  WorkerPool pool_;
};

// Every item looked at waited: the pool grows while it can.
std::uint64_t alwaysWaited() {
  static std::atomic<std::uint64_t> waits{0};
  return ++waits;
}

TEST(WorkerPoolTest, ThreadStartsThatFailLeaveThePoolWithTheThreadsThatStarted) {
  struct Case {
    const char* name;
    PoolGrowth growth;
    std::string starts;  // one letter per start asked for: s started, e std::system_error,
                         // m std::bad_alloc
    unsigned started;
  };
  const Case cases[] = {
      {"the second of three fails", PoolGrowth(3, nullptr), "ses", 2},
      {"the last two fail", PoolGrowth(3, nullptr), "sme", 1},
      {"none starts", PoolGrowth(2, nullptr), "em", 0},
      {"starting the first succeeds, growing fails", PoolGrowth(3, &alwaysWaited), "sem", 1},
  };
  for (const Case& c : cases) {
    std::mutex mutex;
    std::size_t asked = 0;
    const auto start = [&](std::function<void()> body) {
      std::lock_guard lock(mutex);
      const char next = asked < c.starts.size() ? c.starts[asked] : 's';
      ++asked;
      if (next == 'e')
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      if (next == 'm') throw std::bad_alloc();
      return std::thread(std::move(body));
    };
    std::atomic<std::size_t> done{0};
    NumberPool pool(
        c.growth, [&](std::size_t) { ++done; }, start);
    pool.add(200);
    pool.finish(true);
    EXPECT_EQ(done, 200u) << c.name;
    EXPECT_EQ(pool.threads(), c.started) << c.name;
    std::lock_guard lock(mutex);
    EXPECT_EQ(asked, c.starts.size()) << c.name << ": every start asked for was tried";
  }  // each pool joins the threads that started
}

// The failed thread ends; the pool keeps the failure and throws it at every hand-over after.
TEST(WorkerPoolTest, AWorkersFailureIsThrownOnTheOwnersThreadAtEachHandOver) {
  std::atomic<std::size_t> done{0};
  NumberPool pool(PoolGrowth(3, nullptr), [&](std::size_t item) {
    if (item == 5) throw std::runtime_error("item 5 failed");
    ++done;
  });
  pool.add(50);
  EXPECT_THROW(pool.finish(false), std::runtime_error);
  EXPECT_THROW(pool.finish(true), std::runtime_error);
}

// Items that never wait: only a user that finds the pool behind makes it grow.
std::uint64_t neverWaited() { return 0; }

// Holds every item until the test opens it, and tells how many items are held.
class Gate {
 public:
  void pass() {
    std::unique_lock lock(mutex_);
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  void waitUntilHolding(std::size_t items) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return held_ >= items; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t held_ = 0;
  bool open_ = false;
};

TEST(WorkerPoolTest, AUserThatFindsThePoolBehindWakesAnIdleThreadOrGrowsItWhenAllAreBusy) {
  SpareProcessors spare(4);
  Gate gate;
  NumberPool pool(PoolGrowth(8, &neverWaited, 1, {.spare = &spare}),
                  [&](std::size_t) { gate.pass(); });
  // The one thread idles: it is there for the item, only asleep, and one more would not help.
  pool.waitUntilIdle();
  for (int look = 0; look < 4; ++look) pool.userFound(true);
  EXPECT_EQ(pool.threads(), 1u);
  EXPECT_EQ(spare.left(), 4u);
  // Busy with an item held at the gate, the pool takes a processor when its user finds it
  // behind, not when the item is ready.
  pool.add(1);
  gate.waitUntilHolding(1);
  pool.userFound(false);
  EXPECT_EQ(pool.threads(), 1u);
  pool.userFound(true);
  EXPECT_EQ(pool.threads(), 2u);
  EXPECT_EQ(spare.left(), 3u);
  gate.open();
  pool.finish(true);
}

// The pool grows only onto work a thread more could do sooner: with every thread busy and the
// user behind, it takes no processor while the user says that more threads would find nothing
// to do (the items come only as fast as the user takes them), however long that lasts, and
// grows on the first look after that changes. An idle thread is woken instead of a new one
// started, whatever the user says.
TEST(WorkerPoolTest, GrowsNotOntoWorkThatMoreThreadsCannotDoSooner) {
  struct Case {
    const char* name;
    std::string looks;  // one letter per look of the user, the pool busy: b behind and more
                        // threads would help, n behind and they would not, r ready
    unsigned threads;
  };
  const Case cases[] = {
      {"behind, nothing for more threads", "nnnnnnnn", 1},
      {"ready, or behind with nothing for more threads", "rnrnrnrn", 1},
      {"behind, work for more threads from then on", "nnnnnnnb", 2},
      {"behind, work for more threads", "b", 2},
  };
  for (const Case& c : cases) {
    SpareProcessors spare(4);
    Gate gate;
    NumberPool pool(PoolGrowth(8, &neverWaited, 1, {.spare = &spare}),
                    [&](std::size_t) { gate.pass(); });
    pool.waitUntilIdle();
    // Asleep, the one thread is woken for the user's item, and none starts.
    for (int look = 0; look < 4; ++look) pool.userFound(true, false);
    EXPECT_EQ(pool.threads(), 1u) << c.name;
    pool.add(1);
    gate.waitUntilHolding(1);
    for (char look : c.looks) pool.userFound(look != 'r', look == 'b');
    EXPECT_EQ(pool.threads(), c.threads) << c.name;
    EXPECT_EQ(spare.left(), 4u - (c.threads - 1)) << c.name;
    gate.open();
    pool.finish(true);
  }
}

}  // namespace
}  // namespace grimlode
