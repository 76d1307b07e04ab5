// Runs functions posted from any thread on the window thread, also inside modal loops, through a
// message to a message-only window; nothing else of the window layer may be touched off it.
#pragma once

#include <windows.h>

#include <functional>

#include "session/posted_tasks.h"
#include "ui/handles.h"

namespace grimlode::ui {

class TaskDispatcher {
 public:
  // Creates the message-only window on the calling thread, which becomes the one that runs the
  // tasks.
  TaskDispatcher();
  TaskDispatcher(const TaskDispatcher&) = delete;
  TaskDispatcher& operator=(const TaskDispatcher&) = delete;
  ~TaskDispatcher();

  // Any thread. While event delivery is off (the program is ending) the tasks are dropped. False
  // when the window thread could not be told (its message queue is full): the task runs at a
  // later wake, and the caller may look again by other means (a timer).
  bool post(std::function<void()> task);

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  PostedTasks tasks_;
  WindowHandle window_;
  // The same window, read by posting threads; never changed after construction (a post to a
  // window that is gone fails and does nothing).
  HWND target_ = nullptr;
};

}  // namespace grimlode::ui
