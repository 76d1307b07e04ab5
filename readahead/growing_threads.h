// The threads of a pool that starts small and grows as PoolGrowth decides. It has no lock of
// its own: its owner calls it under the owner's mutex, records nothing once it is stopping, and
// then joins the threads without the mutex.
#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "readahead/pool_growth.h"

namespace grimlode {

class GrowingThreads {
 public:
  // Each thread runs body.
  GrowingThreads(PoolGrowth growth, std::function<void()> body);

  // Starts the pool's first threads; called once the owner is ready for them.
  void start();
  // The counter to read around the next item, or null when that item is not looked at.
  ThreadWaitCounter counterForNextItem() {
    return growth_.measureNext() ? growth_.counter() : nullptr;
  }
  // Records an item that was looked at, and starts one more thread when the pool should grow.
  void record(bool waited);
  unsigned started() const { return static_cast<unsigned>(threads_.size()); }
  // Joins every thread started.
  void join();

 private:
  void startOne();

  PoolGrowth growth_;
  const std::function<void()> body_;
  std::vector<std::thread> threads_;
};

}  // namespace grimlode
