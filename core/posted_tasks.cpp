#include "core/posted_tasks.h"

#include <utility>

namespace grimlode {

void PostedTasks::post(std::function<void()> task) {
  bool wasEmpty = false;
  {
    const std::lock_guard lock(mutex_);
    wasEmpty = tasks_.empty();
    tasks_.push_back(std::move(task));
  }
  // A queue that was not empty has a wake on its way, or a runPending that has not yet seen
  // its end: either runs this task too.
  if (wasEmpty && wake_) wake_();
}

void PostedTasks::runPending() {
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void PostedTasks::discardPending() {
  std::deque<std::function<void()>> dropped;
  const std::lock_guard lock(mutex_);
  dropped.swap(tasks_);
}

}  // namespace grimlode
