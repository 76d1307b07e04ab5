// One call of the window program run on a thread of its own, for a call that may not return for
// long (a file call on a share that stopped answering): the window thread starts it and never
// waits for it; the program's end waits a moment for it, and ends without it if it still runs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace grimlode {

class BackgroundCall {
 public:
  BackgroundCall() = default;
  BackgroundCall(const BackgroundCall&) = delete;
  BackgroundCall& operator=(const BackgroundCall&) = delete;
  // Joins the thread: where the call may still run, waitForEnd must have said it ended.
  ~BackgroundCall();

  // Runs `call` on a new thread; one call per object. What the call throws ends it there. False
  // when no thread could be started: the call does not run.
  bool start(std::function<void()> call);
  // Whether no call runs, waiting up to `timeout` for a running one to end.
  bool waitForEnd(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool running_ = false;
  std::thread thread_;
};

}  // namespace grimlode
