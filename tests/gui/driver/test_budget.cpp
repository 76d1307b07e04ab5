/*
 * Holds one deadline for the whole test process and shortens requested waits to the time left
 * before it.
 */
#include "test_budget.h"

#include <algorithm>
#include <optional>

namespace grimlode::gui_test {
namespace {

using Clock = std::chrono::steady_clock;

// `length` serves only the message; the waits depend on `end`.
struct Budget {
  Clock::time_point end;
  std::chrono::milliseconds length;
};
std::optional<Budget> running;

}  // namespace

void startTestBudget(std::chrono::milliseconds budget) {
  running = Budget{Clock::now() + budget, budget};
}

std::chrono::milliseconds withinBudget(std::chrono::milliseconds wanted) {
  if (!running) return wanted;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(running->end - Clock::now());
  // With 7 s left, a 15 s wait becomes 7 s; past the deadline the negative rest becomes zero.
  return std::clamp(left, std::chrono::milliseconds{0}, wanted);
}

std::string budgetNote(std::chrono::milliseconds wanted, std::chrono::milliseconds granted) {
  if (!running || granted >= wanted) return {};
  return " (the test's budget of " + std::to_string(running->length.count() / 1000) +
         " s is spent)";
}

}  // namespace grimlode::gui_test
