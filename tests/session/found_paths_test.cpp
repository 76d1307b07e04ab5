#include "session/found_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grimlode {
namespace {

// Enough paths to fill several blocks, one longer than a block, and an empty one: each comes
// back as it was added, in order, and nothing after the last.
TEST(FoundPathsTest, GivesBackEveryPathAsAddedAcrossBlocks) {
  std::vector<std::string> added;
  for (int i = 0; i < 40000; ++i)
    added.push_back("Z:\\tree\\folder" + std::to_string(i % 97) + "\\file" + std::to_string(i) +
                    ".ogf");
  added.insert(added.begin() + 20000, std::string(3u << 20, 'x'));
  added.insert(added.begin() + 30000, std::string());
  FoundPaths paths;
  for (const std::string& path : added) paths.add(path);
  ASSERT_EQ(paths.size(), added.size());
  for (std::size_t i = 0; i < added.size(); ++i) {
    ASSERT_EQ(paths.at(i), added[i]) << "path " << i;
  }
  EXPECT_EQ(paths.at(added.size()), std::nullopt);
  paths.clear();
  EXPECT_EQ(paths.size(), 0u);
  EXPECT_EQ(paths.at(0), std::nullopt);
}

}  // namespace
}  // namespace grimlode
