// Waiting for something another process does: poll in short steps up to a deadline.
#pragma once

#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace grimlode::gui_test {

using std::chrono::milliseconds;

// Raised when the program under test does not do what the driver waits for.
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr milliseconds kPollStep{10};

// Calls `condition` every 10 ms until it returns true or `timeout` has passed.
template <typename Condition>
bool pollUntil(milliseconds timeout, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(static_cast<DWORD>(kPollStep.count()));
  }
}

// Like pollUntil, but raises DriverError naming what did not happen.
template <typename Condition>
void waitFor(const std::string& what, milliseconds timeout, Condition condition) {
  if (!pollUntil(timeout, condition)) {
    throw DriverError("timed out after " + std::to_string(timeout.count()) + " ms waiting for " +
                      what);
  }
}

}  // namespace grimlode::gui_test
