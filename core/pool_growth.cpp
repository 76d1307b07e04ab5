#include "core/pool_growth.h"

#include <algorithm>

namespace grimlode {
namespace {
constexpr unsigned kWaitingItemsToGrow = 2;
constexpr unsigned kMeasureOneIn = 4;
}  // namespace

PoolGrowth::PoolGrowth(unsigned limit, ThreadWaitCounter waits)
    : limit_(limit), waits_(waits), threads_(waits == nullptr ? limit : std::min(1u, limit)) {}

bool PoolGrowth::measureNext() {
  if (waits_ == nullptr || threads_ >= limit_) return false;
  // Right after a waiting item the next one is looked at too: a cold disk grows the pool at
  // once.
  if (waitedInARow_ > 0 || ++sinceMeasured_ == kMeasureOneIn) {
    sinceMeasured_ = 0;
    return true;
  }
  return false;
}

bool PoolGrowth::record(bool waited) {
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
