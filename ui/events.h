// The process-wide event delivery switch: while it is off (as the windows are built, and from the
// accepted close of the main window on), no control event reaches a handler.
#pragma once

#include <functional>
#include <utility>

namespace grimlode::ui {

bool eventDeliveryOn();
void setEventDelivery(bool on);

// Calls the handler when one is set and delivery is on.
template <typename Signature, typename... Args>
void deliver(const std::function<Signature>& handler, Args&&... args) {
  if (handler && eventDeliveryOn()) handler(std::forward<Args>(args)...);
}

}  // namespace grimlode::ui
