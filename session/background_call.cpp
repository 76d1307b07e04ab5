/*
 * Runs one call on its own thread; running_, guarded by the mutex, tells waiters when it has
 * ended.
 */
#include "session/background_call.h"

#include <exception>
#include <utility>

namespace grimlode {

BackgroundCall::~BackgroundCall() {
  if (thread_.joinable()) thread_.join();
}

bool BackgroundCall::start(std::function<void()> call) {
  {
    const std::lock_guard lock(mutex_);
    // thread_ stays joinable after the call has ended, so a second start is refused even then.
    if (running_ || thread_.joinable()) return false;
    running_ = true;
  }
  try {
    thread_ = std::thread([this, call = std::move(call)] {
      try {
        call();
      } catch (...) {
        // Nothing is handed over: the caller goes on as if the call had found nothing.
      }
      // The lock is held through the notify, so a waiter sees running_ false only after this
      // thread releases the mutex.
      const std::lock_guard lock(mutex_);
      running_ = false;
      ended_.notify_all();
    });
  } catch (...) {
    const std::lock_guard lock(mutex_);
    running_ = false;
    return false;
  }
  return true;
}

bool BackgroundCall::waitForEnd(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return ended_.wait_for(lock, timeout, [&] { return !running_; });
}

}  // namespace grimlode
