#include "readahead/pool_growth.h"

#include <algorithm>

namespace grimlode {
namespace {
constexpr unsigned kWaitingItemsToGrow = 2;
constexpr unsigned kMeasureOneIn = 4;
}  // namespace

PoolGrowth::PoolGrowth(unsigned limit, ThreadWaitCounter waits, unsigned start)
    : limit_(limit), waits_(waits), threads_(waits == nullptr ? limit : std::min(start, limit)) {}

bool PoolGrowth::measureNext() {
  if (waits_ == nullptr || threads_ >= limit_) return false;
  if (lastWaited_ || ++sinceMeasured_ == kMeasureOneIn) {
    sinceMeasured_ = 0;
    return true;
  }
  return false;
}

bool PoolGrowth::record(bool waited) {
  lastWaited_ = waited;
  if (!waited) {
    waitedInARow_ = 0;
    return false;
  }
  if (++waitedInARow_ < kWaitingItemsToGrow || threads_ >= limit_) return false;
  waitedInARow_ = 0;
  ++threads_;
  return true;
}

}  // namespace grimlode
