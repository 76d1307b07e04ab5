// Functions handed over from any thread to the one thread that runs them, run there one at a
// time in the order they were posted. The running thread is told through `wake` (the window
// layer posts a message to a window of the program) whenever the queue turns from empty to not
// empty, so a burst of posts costs one wake.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace grimlode {

class PostedTasks {
 public:
  // wake is called on the posting thread, outside the lock; it must not run the tasks itself.
  explicit PostedTasks(std::function<void()> wake) : wake_(std::move(wake)) {}

  // Any thread.
  void post(std::function<void()> task);

  // The running thread: runs the tasks that wait, oldest first. Tasks are taken one at a time,
  // so a task that runs a nested message loop (a message box) and so comes back here leaves the
  // next tasks to the nested call, in order. Tasks posted meanwhile are left for the next wake,
  // which comes at once: the thread takes its other messages in between.
  void runPending();

  // Drops every waiting task (the running thread, when the program ends).
  void discardPending();

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool woken_ = false;  // a wake went out since the last runPending began
};

}  // namespace grimlode
