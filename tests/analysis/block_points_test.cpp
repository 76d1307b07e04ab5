// The point names each block declares must match the point lists the program carries as
// resources (Str1 to Str13: names separated by CR LF).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/hex_dump_formatter.h"
#include "analysis/leading_bytes_reader.h"
#include "analysis/statistics_block.h"
#include "tests/analysis/point_lists.h"

namespace grimlode {
namespace {

template <typename Names>
std::string joined(const Names& names) {
  std::string text;
  for (const auto& n : names) {
    if (!text.empty()) text += "\r\n";
    text += n;
  }
  return text;
}

TEST(BlockPoints, MatchTheResourceLists) {
  using Statistics = TClassMultiElementEx_8B4FC04;
  using Description = TClassMultiElementEx_8B5C560;
  using Reader = TClassMultiElementEx_8B47C50;
  using Dump = TClassMultiElementEx_8B3ED2C;
  EXPECT_EQ(joined(Description::kWorkPoints), kPointList[1]);
  EXPECT_EQ(joined(Description::kEventPoints), kPointList[2]);
  EXPECT_EQ(joined(Statistics::kWorkPoints), kPointList[3]);
  EXPECT_EQ(joined(Statistics::kEventPoints), kPointList[4]);
  EXPECT_EQ(joined(Reader::kWorkPoints), kPointList[5]);
  EXPECT_EQ(joined(Reader::kEventPoints), kPointList[6]);
  EXPECT_EQ(joined(Reader::kDataPoints), kPointList[7]);
  EXPECT_EQ(joined(Dump::kWorkPoints), kPointList[8]);
  EXPECT_EQ(joined(Dump::kEventPoints), kPointList[9]);
  EXPECT_EQ(joined(Dump::kVarPoints), kPointList[10]);
  EXPECT_EQ(joined(Dump::kDataPoints), kPointList[11]);
  // The information window's own lists.
  EXPECT_EQ(kPointList[12], "doOpen");
  EXPECT_EQ(kPointList[13], "IntAr");
}

}  // namespace
}  // namespace grimlode
