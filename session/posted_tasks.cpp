#include "session/posted_tasks.h"

#include <utility>

namespace grimlode {

void PostedTasks::post(std::function<void()> task) {
  bool wasEmpty = false;
  {
    const std::lock_guard lock(mutex_);
    wasEmpty = tasks_.empty();
    tasks_.push_back(std::move(task));
    if (wasEmpty) woken_ = true;
  }
  // A queue that was not empty has a wake on its way, or a runPending that has not yet seen
  // its end: either runs this task too.
  if (wasEmpty && wake_) wake_();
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
    {
      const std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;  // a nested call has run them
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
  // Tasks posted while these ran (a task that posts its own next step) wait for another wake,
  // so that the thread takes its messages in between.
  bool more = false;
  {
    const std::lock_guard lock(mutex_);
    more = !tasks_.empty() && !woken_;
    woken_ = woken_ || more;
  }
  if (more && wake_) wake_();
}

void PostedTasks::discardPending() {
  std::deque<std::function<void()>> dropped;
  const std::lock_guard lock(mutex_);
  dropped.swap(tasks_);
}

}  // namespace grimlode
