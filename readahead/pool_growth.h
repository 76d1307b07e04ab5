// When a pool of threads that wait on the disk should start one more thread. On a warm cache a
// file read or a folder listing never waits for the device, and threads beyond the first only
// compete with the walk and the reader for the cores. On a cold disk every item waits, and more
// items in flight overlap those waits. So a pool starts with one thread or none and grows, up
// to its limit, while its items keep waiting for the device.
//
// The time an item takes cannot tell the two apart on a machine with few cores: a cached read
// that is preempted takes as long as one that waits. What tells them apart is whether the thread
// gave up the processor of its own accord during the item, which the system counts.
#pragma once

#include "platform/thread_waits.h"

namespace grimlode {

class PoolGrowth {
 public:
  // With a counter the pool starts `start` threads (at most `limit`) and may grow to `limit`;
  // without one it starts all `limit` at once.
  PoolGrowth(unsigned limit, ThreadWaitCounter waits, unsigned start = 1);

  unsigned threads() const { return threads_; }
  ThreadWaitCounter counter() const { return waits_; }
  // Whether the next item's waits are worth counting: reading the counter is a system call,
  // so while items do not wait ever fewer are looked at (one in four at first, one in 128 after
  // a run of items that did not wait), and none once the pool is full. After an item that
  // waited, the next is looked at too: a cold disk fills the pool at once.
  bool measureNext();
  // Records a measured item whose thread waited or not. True when the pool should start one
  // more thread now; threads() already counts it. One wait can be a page fault or a lock in the
  // system, so it takes two waiting items in a row.
  bool record(bool waited);
  // True once the looks have found no item waiting for a while (the gap between looks is at
  // its longest): the device keeps nothing waiting, as on a warm cache. Never without a counter.
  bool quiet() const;

 private:
  const unsigned limit_;
  const ThreadWaitCounter waits_;
  unsigned threads_;
  unsigned waitedInARow_ = 0;
  bool lastWaited_ = false;  // the last measured item waited
  unsigned sinceMeasured_ = 0;
  unsigned gap_ = 4;  // items from one look to the next while none waits
};

}  // namespace grimlode
