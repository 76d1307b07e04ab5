// The time a GUI test may spend waiting. Every wait of the driver takes at most what is left of
// the running test's budget, which stays well below the test's CTest TIMEOUT (90 s; see
// CMakeLists.txt), so a slow or hung run ends with the message of the wait that ran out, not with
// an unexplained timeout.
#pragma once

#include <chrono>
#include <string>

namespace grimlode::gui_test {

inline constexpr std::chrono::milliseconds kTestBudget{60000};

// Starts the budget of the test that begins now (the test programs' main does it per test).
void startTestBudget(std::chrono::milliseconds budget = kTestBudget);
// `wanted`, cut down to what is left of the running test's budget; uncut when none runs.
std::chrono::milliseconds withinBudget(std::chrono::milliseconds wanted);
// Says that the budget ran out when `granted` is less than `wanted`; empty otherwise.
std::string budgetNote(std::chrono::milliseconds wanted, std::chrono::milliseconds granted);

}  // namespace grimlode::gui_test
