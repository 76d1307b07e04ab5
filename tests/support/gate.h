// A place where a thread's call waits until the test opens it, and a deadline far below a
// test's CTest limit, so that a hang ends as a named failure.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace grimlode::testing {

inline constexpr std::chrono::seconds kDeadline{10};

class Gate {
 public:
  // The worker: waits here until the gate is open.
  void pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  // The test: whether a call waits at the gate (within the deadline).
  bool waitUntilReached() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return waiting_ > 0; });
  }
  void open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // The test, while no call waits: the next call waits again.
  void close() {
    const std::lock_guard lock(mutex_);
    open_ = false;
    waiting_ = 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

}  // namespace grimlode::testing
