// The path list: every path comes back as it was added, and a view stays valid while the list
// grows, across the ends of its blocks and for a path longer than a block.
#include "readahead/path_list.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace grimlode {
namespace {

TEST(PathListTest, KeepsEveryPathAndItsBytesInPlaceAcrossBlocks) {
  PathList list;
  std::vector<std::string> added;
  std::vector<std::string_view> firstViews;
  // A path longer than a block (1 MiB) takes a block of its own, and the paths after it a new
  // one: short paths, the long one, more short paths.
  for (int i = 0; i < 1000; ++i) {
    added.push_back("/tree/folder" + std::to_string(i % 97) + "/file" + std::to_string(i) + ".ogf");
    if (i == 500) added.push_back(std::string((1 << 20) + 1, 'x'));
  }
  added.emplace_back();  // an empty path is a path too
  for (const std::string& path : added) {
    list.add(path);
    firstViews.push_back(list[list.size() - 1]);
  }
  ASSERT_EQ(list.size(), added.size());
  for (std::size_t i = 0; i < added.size(); ++i) {
    ASSERT_EQ(list[i], added[i]) << i;
    ASSERT_EQ(list[i].data(), firstViews[i].data()) << "path " << i << " moved";
  }
}

}  // namespace
}  // namespace grimlode
