// Text blocks, as the command line's full log holds its descriptions until the total line: the
// blocks give back every text in order whatever its size, a text stays where it was put while
// more come, and clear() lets it all go.
#include "readahead/text_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace grimlode {
namespace {

TEST(TextBlocksTest, GivesBackEveryTextInOrderAcrossBlocksAndLetsItGo) {
  TextBlocks blocks;
  std::vector<std::string> texts;
  // Short texts past the end of a 1 MiB block, one longer than a block, and empty ones.
  for (int i = 0; i < 20000; ++i) {
    texts.push_back("Файл [ /tree/" + std::to_string(i) + ".ogf ] содержит МОДЕЛЬ\n");
    if (i == 9000) texts.push_back(std::string((1 << 20) + 7, 'x'));
    if (i % 5000 == 0) texts.emplace_back();
  }
  std::string all;
  std::vector<std::string_view> views;
  for (const std::string& text : texts) {
    views.push_back(blocks.at(blocks.add(text), text.size()));
    all += text;
  }
  std::string given;
  for (const std::string& block : blocks.blocks()) given += block;
  EXPECT_EQ(given, all);
  EXPECT_EQ(blocks.bytes(), all.size());
  EXPECT_GE(blocks.blocks().size(), 3u) << "two of short texts, one of the long one";
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(views[i], texts[i]) << i;
  blocks.clear();
  EXPECT_EQ(blocks.bytes(), 0u);
  EXPECT_TRUE(blocks.blocks().empty());
  blocks.add("again");
  ASSERT_EQ(blocks.blocks().size(), 1u);
  EXPECT_EQ(blocks.blocks().front(), "again");
}

}  // namespace
}  // namespace grimlode
