#include "readahead/growing_threads.h"

#include <system_error>
#include <utility>

namespace grimlode {

GrowingThreads::GrowingThreads(PoolGrowth growth, std::function<void()> body)
    : growth_(growth), body_(std::move(body)) {}

void GrowingThreads::start() {
  for (unsigned i = 0; i < growth_.threads(); ++i) startOne();
}

void GrowingThreads::record(bool waited) {
  if (growth_.record(waited)) startOne();
}

void GrowingThreads::startOne() {
  try {
    threads_.emplace_back(body_);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running, and the owner's own thread, do the work.
  }
}

void GrowingThreads::join() {
  for (std::thread& thread : threads_) thread.join();
}

}  // namespace grimlode
