// When a read-ahead pool starts one more thread: while its items keep waiting for the device, or
// while its user finds it behind and a processor is spare (docs/design.md, "The command line's
// scan").
#pragma once

#include "platform/pool_services.h"
#include "readahead/spare_processors.h"

namespace grimlode {

class PoolGrowth {
 public:
  // With a counter the pool starts `start` threads (at most `limit`) and may grow to `limit`;
  // without one it starts all `limit` at once. Threads started because the user found the pool
  // behind each take a processor of the pool's share.
  PoolGrowth(unsigned limit, ThreadWaitCounter waits, unsigned start = 1,
             ProcessorShare processors = {});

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
  // Records whether the pool's user found the item it wanted not done yet. True when the pool
  // should start one more thread now: at each such item, while a processor is spare;
  // threads() already counts it. A user looks once for a batch of items (the reader once per
  // 64 files, the walk once per folder), so one look that finds the pool behind tells enough:
  // waiting for a second one kept a tree of small folders short of threads for most of its
  // scan.
  bool recordBehind(bool behind);
  // Whether recordBehind may still start a thread: below the limit, with a processor of the
  // share left.
  bool mayGrowOnASpareProcessor() const;
  // Gives the processors this pool took back to the spare ones, once its threads have ended:
  // the other pool may then grow into them beyond its share.
  void giveBackProcessors();

 private:
  const unsigned limit_;
  const ThreadWaitCounter waits_;
  unsigned threads_;
  unsigned waitedInARow_ = 0;
  bool lastWaited_ = false;  // the last measured item waited
  unsigned sinceMeasured_ = 0;
  unsigned gap_ = 4;  // items from one look to the next while none waits
  const ProcessorShare processors_;
  unsigned processorsTaken_ = 0;
};

}  // namespace grimlode
