#include "readahead/pool_growth.h"

#include <algorithm>

namespace grimlode {
namespace {
constexpr unsigned kWaitingItemsToGrow = 2;
// Items between two looks while none waits: the gap doubles with each look at an item that did
// not wait, up to the longest, and is back to the first after one that waited.
constexpr unsigned kFirstGap = 4;
constexpr unsigned kLongestGap = 128;
}  // namespace

PoolGrowth::PoolGrowth(unsigned limit, ThreadWaitCounter waits, unsigned start,
                       ProcessorShare processors)
    : limit_(limit),
      waits_(waits),
      threads_(waits == nullptr ? limit : std::min(start, limit)),
      processors_(processors) {}

bool PoolGrowth::measureNext() {
  if (waits_ == nullptr || threads_ >= limit_) return false;
  if (lastWaited_ || ++sinceMeasured_ >= gap_) {
    sinceMeasured_ = 0;
    return true;
  }
  return false;
}

bool PoolGrowth::record(bool waited) {
  lastWaited_ = waited;
  gap_ = waited ? kFirstGap : std::min(gap_ * 2, kLongestGap);
  if (!waited) {
    waitedInARow_ = 0;
    return false;
  }
  if (++waitedInARow_ < kWaitingItemsToGrow || threads_ >= limit_) return false;
  waitedInARow_ = 0;
  ++threads_;
  return true;
}

bool PoolGrowth::recordBehind(bool behind) {
  if (!behind || !mayGrowOnASpareProcessor() || !processors_.spare->take()) return false;
  ++processorsTaken_;
  ++threads_;
  return true;
}

bool PoolGrowth::mayGrowOnASpareProcessor() const {
  return threads_ < limit_ && processors_.spare != nullptr &&
         processorsTaken_ < processors_.most + processors_.spare->returned() &&
         processors_.spare->left() > 0;
}

void PoolGrowth::giveBackProcessors() {
  if (processors_.spare != nullptr && processorsTaken_ > 0)
    processors_.spare->giveBack(processorsTaken_);
  processorsTaken_ = 0;
}

bool PoolGrowth::quiet() const { return waits_ != nullptr && gap_ >= kLongestGap; }

}  // namespace grimlode
