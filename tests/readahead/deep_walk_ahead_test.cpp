// The walk with folders listed ahead on a tree too deep for a stack frame per level. Slow
// enough to run once, so not in the quick program the stress tests repeat.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>

#include "readahead/folder_walk_ahead.h"
#include "tests/support/deep_folder_chain.h"

namespace grimlode {
namespace {

// The window program walks with two listing threads: a tree of 20,000 levels is walked on a
// worker thread with the default stack, in the sequential walk's order, each folder listed once.
TEST(FolderWalkAheadTest, TwentyThousandLevelsOnAWorkerThread) {
  constexpr std::size_t kDepth = 20000;
  testing::DeepFolderChain chain(kDepth);
  std::size_t found = 0;
  bool inOrder = true;
  std::thread worker([&] {
    FolderWalkAhead walk(chain, std::string(testing::DeepFolderChain::kRoot), "*.ogf",
                         {.threads = 2});
    FolderWalkAhead::Step step;
    while (walk.next(step)) {
      inOrder = inOrder && step.kind == FolderWalkAhead::Step::Kind::Found &&
                chain.isFoundInOrder(found, step.path);
      ++found;
    }
  });
  worker.join();
  EXPECT_EQ(found, 2 * (kDepth + 1));
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(chain.opened, kDepth + 1);
}

}  // namespace
}  // namespace grimlode
