// A call of the window program run beside the window thread, whose answer is handed to the
// window thread: for a question that may take as long as a share that stopped answering (does
// the folder parameter name a folder?), which the window must not wait for.
#pragma once

#include <chrono>
#include <functional>

#include "session/background_call.h"
#include "session/task_dispatcher_win32.h"

namespace grimlode {

class AnsweredCall {
 public:
  // The window thread: its answers run there.
  AnsweredCall() = default;
  AnsweredCall(const AnsweredCall&) = delete;
  AnsweredCall& operator=(const AnsweredCall&) = delete;

  // `call` runs on a thread of its own; the answer it returns, when set, then runs on the
  // window thread (not once the program's event delivery is off). One call per object; false
  // when no thread could be started.
  bool start(std::function<std::function<void()>()> call);
  // When the program ends: whether the call has ended, waiting up to `timeout`; the program
  // ends without it when it has not.
  bool waitForEnd(std::chrono::milliseconds timeout) { return call_.waitForEnd(timeout); }

 private:
  ui::TaskDispatcher windowTasks_;
  // Declared after the dispatcher it posts to, so that it ends before the dispatcher goes.
  BackgroundCall call_;
};

}  // namespace grimlode
