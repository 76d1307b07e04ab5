/*
 * Checks that overlong lines are cut to a limit and marked, with line ends and shorter lines kept.
 * The limit counts characters, not bytes, and leaves out the line end and the mark.
 */
#include "core/shown_text.h"

#include <gtest/gtest.h>

namespace grimlode {
namespace {

TEST(ShortenLongLines, CutsOnlyLinesOverTheLimitAtCharacterBoundaries) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {"short\r\nlines\r\n", 5, "short\r\nlines\r\n"},
      {"abcdefgh\r\nab\r\n", 5, "abcde…\r\nab\r\n"},
      {"<ЖЖЖЖЖЖ>\r\n", 4, "<ЖЖЖ…\r\n"},  // two-byte characters count once
      {"no line end at all", 7, "no line…"},
      {"", 3, ""},
      {"\r\n\r\n", 1, "\r\n\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortenLongLines(c.text, c.limit), c.expected) << c.text;
}

// The opening "<" uses one place of the limit, hence one letter fewer.
TEST(ShortenLongLines, HugeLineStaysBoundedAndRestIsKept) {
  const std::string text = "Файл \r\n<" + std::string(10'000'000, 'A') + ">\r\n<tail>\r\n";
  const std::string shown = shortenLongLines(text);
  EXPECT_EQ(shown, "Файл \r\n<" + std::string(kLongestShownLine - 1, 'A') + "…\r\n<tail>\r\n");
}

}  // namespace
}  // namespace grimlode
