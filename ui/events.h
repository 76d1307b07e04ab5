// The process-wide event delivery switch: while it is off, no control event reaches a handler.
// It is off while the windows are built and again from the accepted close of the main window on,
// so that what the controls do then (a text set, a list cleared) has no effect on the program.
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
