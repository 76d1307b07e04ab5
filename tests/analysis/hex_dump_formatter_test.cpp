/*
 * Feeds integer arrays to the formatter and checks the lines it fires. A hex line closes after 16
 * byte values and a character line after 15, so the two streams drift apart. render binds the
 * callbacks, runs the block once and records both streams in firing order for the tests to check.
 */
#include "analysis/hex_dump_formatter.h"

#include <gtest/gtest.h>

namespace grimlode {
namespace {

struct Rendered {
  std::vector<std::string> events;  // "hex:..." and "chr:..." in firing order
  std::vector<std::string> hexLines;
  std::vector<std::string> charLines;
};

// The handlers keep references to this call's out, so a block is run again only through render,
// which binds new ones first.
Rendered render(TClassMultiElementEx_8B3ED2C& block, const std::vector<std::int32_t>& values) {
  auto array = std::make_shared<IntegerArray>();
  for (const auto v : values) array->addInteger(v);
  Rendered out;
  block.Array = [array] { return array; };
  block.onDelete = [&](const std::string& line) {
    out.hexLines.push_back(line);
    out.events.push_back("hex:" + line);
  };
  // The text is read from Var3 while the event fires: once the run is over, Var3 is empty.
  block.onEvent = [&](std::int32_t) {
    out.charLines.push_back(block.Var3());
    out.events.push_back("chr:" + block.Var3());
  };
  block.doOperation();
  return out;
}

// Values stay within 0..255, so each takes two hex digits, as the line length check in
// LineBreaksByCount needs.
std::vector<std::int32_t> sequence(int n) {
  std::vector<std::int32_t> values;
  for (int i = 0; i < n; ++i) values.push_back(i % 256);
  return values;
}

TEST(HexDumpFormatter, WorkedExample) {
  TClassMultiElementEx_8B3ED2C block;
  const auto out = render(
      block, {72, 101, 108, 108, 111, 32, 79, 71, 70, 32, 102, 105, 108, 101, 33, 0, 1, 255});
  // The 15th value closes the character line before the 16th closes the hex line, so chr comes
  // first.
  const std::vector<std::string> expected = {
      "chr:Hello OGF file!",
      "hex:48|65|6C|6C|6F|20|4F|47|46|20|66|69|6C|65|21|00",
      "hex:01|FF",
      "chr:" + std::string("\0\x01\xFF", 3),
  };
  EXPECT_EQ(out.events, expected);
  EXPECT_EQ(block.Var3(), "");  // empty between runs
}

TEST(HexDumpFormatter, LineBreaksByCount) {
  struct Case {
    int values;
    std::vector<std::size_t> hexValuesPerLine;
    std::vector<std::size_t> charsPerLine;
  };
  // The last character line fires even when empty (15 values give 15, then 0); a hex line needs at
  // least one value.
  const Case cases[] = {
      {0, {}, {0}},
      {15, {15}, {15, 0}},
      {16, {16}, {15, 1}},
      {48, {16, 16, 16}, {15, 15, 15, 3}},
      {513, std::vector<std::size_t>(32, 16), std::vector<std::size_t>(34, 15)},
  };
  for (const auto& c : cases) {
    TClassMultiElementEx_8B3ED2C block;
    const auto out = render(block, sequence(c.values));
    auto hexCounts = c.hexValuesPerLine;
    auto charCounts = c.charsPerLine;
    if (c.values == 513) {
      hexCounts.push_back(1);   // the value at 512 alone
      charCounts.push_back(3);  // the values at 510, 511, 512
    }
    ASSERT_EQ(out.hexLines.size(), hexCounts.size()) << c.values;
    for (std::size_t i = 0; i < hexCounts.size(); ++i) {
      // n values take 2n digits and n - 1 bars: 16 give 47 characters.
      EXPECT_EQ(out.hexLines[i].size(), hexCounts[i] * 3 - 1) << c.values << " line " << i;
    }
    ASSERT_EQ(out.charLines.size(), charCounts.size()) << c.values;
    for (std::size_t i = 0; i < charCounts.size(); ++i) {
      EXPECT_EQ(out.charLines[i].size(), charCounts[i]) << c.values << " line " << i;
    }
  }
}

TEST(HexDumpFormatter, ControlCodesAndPercentStayAsTheyAre) {
  TClassMultiElementEx_8B3ED2C block;
  const auto out = render(block, {10, 13, 37, 0});
  EXPECT_EQ(out.hexLines, std::vector<std::string>{"0A|0D|25|00"});
  EXPECT_EQ(out.charLines, std::vector<std::string>{std::string("\n\r%\0", 4)});
}

TEST(HexDumpFormatter, TwoRunsFireTheSameLines) {
  TClassMultiElementEx_8B3ED2C block;
  // 40 values leave 8 hex values and 10 characters in unfinished lines, so anything carried into
  // the second run would show.
  const auto first = render(block, sequence(40));
  const auto second = render(block, sequence(40));
  EXPECT_EQ(first.events, second.events);
}

TEST(HexDumpFormatter, WideValuesCloseTheHexLineAt48Characters) {
  TClassMultiElementEx_8B3ED2C block;
  // "|100" is four characters: the line closes after 12 values (48 characters).
  const auto out = render(block, std::vector<std::int32_t>(13, 256));
  ASSERT_EQ(out.hexLines.size(), 2u);
  // The bar before the first value counts towards the 48 but is not in the fired line.
  EXPECT_EQ(out.hexLines[0].size(), 47u);
  EXPECT_EQ(out.hexLines[1], "100");
  EXPECT_EQ(out.charLines.front(), std::string(13, '\0'));
}

TEST(HexDumpFormatter, NoArrayRendersNothing) {
  TClassMultiElementEx_8B3ED2C block;
  int fired = 0;
  block.onEvent = [&](std::int32_t) { ++fired; };
  block.doOperation();
  // Not even the empty character line that an array without values gives.
  EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace grimlode
