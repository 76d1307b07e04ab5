/*
 * Runs the call in the background; that same thread posts the returned answer, unless empty, to
 * windowTasks_.
 */
#include "session/answered_call_win32.h"

#include <utility>

namespace grimlode {

bool AnsweredCall::start(std::function<std::function<void()>()> call) {
  return call_.start([this, call = std::move(call)] {
    if (std::function<void()> answer = call()) windowTasks_.post(std::move(answer));
  });
}

}  // namespace grimlode
