// Entry of the GUI test programs (the Windows build links with -municode, so wmain). Each test
// gets its time budget as it starts: "--test-budget-seconds=N" (the build gives it with each
// test's limit), else the default.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string_view>

#include "driver/test_budget.h"

namespace {

using grimlode::gui_test::kTestBudget;

std::chrono::milliseconds budgetFrom(int argc, wchar_t** argv) {
  constexpr std::wstring_view kFlag = L"--test-budget-seconds=";
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view argument = argv[i];
    if (argument.starts_with(kFlag)) {
      return std::chrono::seconds(std::wcstol(argument.data() + kFlag.size(), nullptr, 10));
    }
  }
  return kTestBudget;
}

class BudgetPerTest : public ::testing::EmptyTestEventListener {
 public:
  explicit BudgetPerTest(std::chrono::milliseconds budget) : budget_(budget) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    grimlode::gui_test::startTestBudget(budget_);
  }

 private:
  std::chrono::milliseconds budget_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Unbuffered: a test program that dies early still leaves what it printed in the test's log.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new BudgetPerTest(budgetFrom(argc, argv)));
  return RUN_ALL_TESTS();
}
