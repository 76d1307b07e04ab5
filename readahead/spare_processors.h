// The spare processors both read-ahead pools take from, so that together they never start more busy
// threads than the machine has processors beside the walk and the reader.
#pragma once

#include <atomic>
#include <climits>

namespace grimlode {

class SpareProcessors {
 public:
  explicit SpareProcessors(unsigned count) : left_(count) {}
  SpareProcessors(const SpareProcessors&) = delete;
  SpareProcessors& operator=(const SpareProcessors&) = delete;

  // Takes one processor for a new thread; false when none is left.
  bool take() {
    unsigned left = left_.load(std::memory_order_relaxed);
    while (left > 0)
      if (left_.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
    return false;
  }
  unsigned left() const { return left_.load(std::memory_order_relaxed); }
  // Gives back the processors of a pool whose threads have ended: the other pool may take them
  // beyond its share (returned()).
  void giveBack(unsigned count) {
    returned_.fetch_add(count, std::memory_order_relaxed);
    left_.fetch_add(count, std::memory_order_relaxed);
  }
  unsigned returned() const { return returned_.load(std::memory_order_relaxed); }

 private:
  std::atomic<unsigned> left_;
  std::atomic<unsigned> returned_ = 0;
};

// What one pool may take of the spare processors: at most `most` of them, while any is left.
struct ProcessorShare {
  SpareProcessors* spare = nullptr;  // none: the pool grows only while its items wait
  unsigned most = UINT_MAX;
};

}  // namespace grimlode
