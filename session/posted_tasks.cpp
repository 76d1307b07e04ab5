#include "session/posted_tasks.h"

#include <utility>

namespace grimlode {

bool PostedTasks::post(std::function<void()> task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // The wake that is out runs this task too: its runPending has not begun yet.
    if (woken_) return true;
    woken_ = true;
  }
  return wake();
}

bool PostedTasks::wake() {
  if (wake_ && wake_()) return true;
  const std::lock_guard lock(mutex_);
  woken_ = false;
  return false;
}

void PostedTasks::runPending() {
  std::size_t waiting = 0;
  {
    const std::lock_guard lock(mutex_);
    waiting = tasks_.size();
    woken_ = false;
  }
  for (; waiting > 0; --waiting) {
    std::function<void()> task;
    bool wakeTheRest = false;
    {
      const std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;  // a nested call has run them
      task = std::move(tasks_.front());
      tasks_.pop_front();
      // The task may not come back for long (a message box runs its own loop): the tasks behind
      // it are run by that loop, or after the task, on a wake of their own.
      wakeTheRest = !tasks_.empty() && !woken_;
      woken_ = woken_ || wakeTheRest;
    }
    if (wakeTheRest) wake();
    task();
  }
}

void PostedTasks::discardPending() {
  std::deque<std::function<void()>> dropped;
  const std::lock_guard lock(mutex_);
  dropped.swap(tasks_);
}

}  // namespace grimlode
