// Entry of the GUI test programs (the Windows build links with -municode, so wmain). Each test
// gets its time budget as it starts.
#include <gtest/gtest.h>

#include "test_budget.h"

namespace {

class BudgetPerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { grimlode::gui_test::startTestBudget(); }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new BudgetPerTest);
  return RUN_ALL_TESTS();
}
