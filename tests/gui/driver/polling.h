// Waiting for something another process does: poll in short steps up to a deadline.
#pragma once

#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "test_budget.h"

namespace grimlode::gui_test {

using std::chrono::milliseconds;

// Raised when the program under test does not do what the driver waits for.
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr milliseconds kPollStep{10};

// Calls `condition` every 10 ms until it returns true or `timeout` has passed (or the test's
// budget is spent).
template <typename Condition>
bool pollUntil(milliseconds timeout, Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + withinBudget(timeout);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(static_cast<DWORD>(kPollStep.count()));
  }
}

// Like pollUntil, but raises DriverError naming what did not happen.
template <typename Condition>
void waitFor(const std::string& what, milliseconds timeout, Condition condition) {
  const milliseconds granted = withinBudget(timeout);
  if (!pollUntil(granted, condition)) {
    throw DriverError("timed out after " + std::to_string(granted.count()) + " ms waiting for " +
                      what + budgetNote(timeout, granted));
  }
}

}  // namespace grimlode::gui_test
