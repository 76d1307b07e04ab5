// Functions posted from any thread and run, one at a time and in posting order, on the one thread
// that runs them; a burst of posts costs one wake (docs/design.md, "A scan in the window program").
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace grimlode {

class PostedTasks {
 public:
  // wake is called on the posting thread (or the running one), outside the lock; it must not run
  // the tasks itself. It returns false when the running thread could not be told (a full
  // message queue): the next post tries again.
  explicit PostedTasks(std::function<bool()> wake) : wake_(std::move(wake)) {}

  // Any thread. False when no wake is out for the task: it runs after a later wake.
  bool post(std::function<void()> task);

  // The running thread: runs the tasks that wait, oldest first. Tasks are taken one at a time,
  // so a task that runs a nested message loop (a message box) and so comes back here leaves the
  // next tasks to the nested call, in order; before such a task runs, the tasks behind it get a
  // wake of their own. Tasks posted meanwhile are left for their own wake, which is out at once:
  // the thread takes its other messages in between.
  void runPending();

  // Drops every waiting task (the running thread, when the program ends).
  void discardPending();

 private:
  // Sends a wake; when it fails, no wake is out any more.
  bool wake();

  std::function<bool()> wake_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool woken_ = false;  // a wake is out that no runPending has begun to answer
};

}  // namespace grimlode
