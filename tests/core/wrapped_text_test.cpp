/*
 * Checks WrappedText both as a store of units and as a layout of rows. Text goes in through
 * append() and replace() and is read back whole, in the pieces a search gets, and row by row,
 * against strings and rows worked out apart from it. A line ends at a CR LF pair and nowhere else,
 * and before setLayout() gives widths and a row width, a line is one row. The widths are handed
 * over by pointer, so the tests declare them ahead of the texts, which are then destroyed first.
 */
#include "core/wrapped_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grimlode {
namespace {

// Every unit one wide, tabs to stops of four: a width of N shows N units a row.
UnitWidths unitWide() {
  return UnitWidths([](char16_t) { return 1; }, 4);
}

std::u16string whole(const WrappedText& text) { return text.copy(0, text.length()); }

// The text read back through the pieces a search gets.
std::u16string throughPieces(const WrappedText& text) {
  std::u16string read;
  const SearchedText& pieces = text.searched();
  while (read.size() < pieces.length()) {
    // The piece may begin before the position asked for, so the units already read are skipped:
    // asked for 5, a piece that starts at 3 gives its units from index 2 on. It must hold the
    // position itself, or the loop would gain nothing.
    const SearchedText::Piece piece = pieces.pieceAt(read.size());
    EXPECT_FALSE(piece.units.empty());
    EXPECT_LE(piece.start, read.size());
    read += piece.units.substr(read.size() - piece.start);
  }
  return read;
}

// A row's end leaves out the CR LF of its line but keeps the blanks, so the rows show exactly
// where the text was broken.
std::vector<std::u16string> rowTexts(const WrappedText& text) {
  std::vector<std::u16string> rows;
  for (std::size_t row = 0; row < text.rowCount(); ++row)
    rows.push_back(text.copy(text.rowStart(row), text.rowEnd(row)));
  return rows;
}

TEST(WrappedTextTest, HoldsAppendedTextExactlyInLinesEndedByCrLf) {
  struct Case {
    const char* what;
    std::vector<std::u16string_view> appends;
    // One more than the CR LF pairs in the joined parts: "one", "two", an empty line and "three"
    // end in four pairs, which makes 5 with the empty last line.
    std::size_t lines;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 1},
      {"one line without an end", {u"abc"}, 1},
      {"a line end makes an empty last line", {u"abc\r\n"}, 2},
      {"a CR LF split between two appends", {u"abc\r", u"\ndef"}, 2},
      {"lone CR and LF are units of their line", {u"a\rb\nc", u"\r"}, 1},
      {"many lines in pieces", {u"one\r\ntw", u"o\r\n", u"\r\nthree\r\n"}, 5},
      {"a CR at the end stays a unit", {u"x\r\n\r"}, 2},
  };
  for (const Case& c : cases) {
    WrappedText text;
    std::u16string expected;
    for (std::u16string_view part : c.appends) {
      text.append(part);
      expected += part;
    }
    EXPECT_EQ(whole(text), expected) << c.what;
    EXPECT_EQ(throughPieces(text), expected) << c.what;
    EXPECT_EQ(text.length(), expected.size()) << c.what;
    EXPECT_EQ(text.lineCount(), c.lines) << c.what;
    EXPECT_EQ(text.rowCount(), c.lines) << c.what << ": no layout, a row per line";
  }
}

TEST(WrappedTextTest, ALongTextSpansManyBlocksAndReadsBackWhole) {
  WrappedText text;
  std::u16string expected;
  // Lines of varied length, one longer than a block, appended in uneven pieces.
  for (int i = 0; i < 40000; ++i) {
    std::u16string line(static_cast<std::size_t>(i % 97), static_cast<char16_t>(u'a' + i % 26));
    // The one line with a 'Z': the others use small letters, so find() below leads straight to it.
    if (i == 20000) line.assign(std::size_t{3} << 20, u'Z');
    line += u"\r\n";
    expected += line;
  }
  for (std::size_t at = 0; at < expected.size(); at += 65521)
    text.append(std::u16string_view(expected).substr(at, 65521));
  // 40000 line ends, and the empty line after the last of them.
  EXPECT_EQ(text.lineCount(), 40001u);
  EXPECT_EQ(whole(text), expected);
  EXPECT_EQ(throughPieces(text), expected);
  EXPECT_EQ(text.lineStart(20001), expected.find(u"\r\n", expected.find(u'Z')) + 2);
  // A search reads lines held one after the other as one piece: a block at a time.
  std::size_t pieces = 0;
  // Steps from the end of one piece to the next and counts them.
  for (std::size_t at = 0; at < text.length(); ++pieces)
    at = text.searched().pieceAt(at).start + text.searched().pieceAt(at).units.size();
  // The text has over five million units in 40001 lines, so a piece per line would go far beyond
  // this bound.
  EXPECT_LT(pieces, 10u);
}

TEST(WrappedTextTest, ReplacesAnyRangeAsAnEditWould) {
  struct Case {
    const char* what;
    std::size_t start, end;
    std::u16string_view with;
  };
  // 26 units: the CR LF pairs are at 10, 18 and 20, "second" starts at 12 and "last" at 22.
  const std::u16string original = u"first line\r\nsecond\r\n\r\nlast";
  const std::vector<Case> cases = {
      {"typing inside a line", 3, 3, u"X"},
      {"Enter splits a line", 5, 5, u"\r\n"},
      {"Backspace at a line start joins two lines", 10, 12, u""},
      {"a selection over lines", 2, 15, u"--"},
      {"pasting lines at the end", 26, 26, u"\r\nmore\r\n"},
      {"pasting lines at the start", 0, 0, u"a\r\nb\r\n"},
      {"replacing the whole text", 0, 26, u"new"},
      {"an end inside a CR LF stops before it", 3, 11, u""},
      {"reversed ends", 6, 2, u"?"},
      {"past the end", 24, 500, u"!"},
  };
  for (const Case& c : cases) {
    WrappedText text;
    text.append(original);
    text.replace(c.start, c.end, c.with);
    // The ends may come in either order: 6 and 2 replace the units 2 to 5.
    std::size_t start = std::min(c.start, c.end), end = std::max(c.start, c.end);
    // Works out on the original string where an end must land: 500 becomes 26, and 11, between the
    // CR at 10 and its LF, becomes 10, so the pair stays whole.
    const auto clamp = [&](std::size_t at) {
      at = std::min(at, original.size());
      // Inside a CR LF: before it.
      if (at > 0 && at < original.size() && original[at - 1] == u'\r' && original[at] == u'\n')
        --at;
      return at;
    };
    start = clamp(start);
    end = clamp(end);
    std::u16string expected = original;
    expected.replace(start, end - start, c.with);
    EXPECT_EQ(whole(text), expected) << c.what;
    EXPECT_EQ(throughPieces(text), expected) << c.what;
    EXPECT_EQ(text.length(), expected.size()) << c.what;
    // Appending after an edit still ends the text exactly.
    text.append(u"+\r\n");
    EXPECT_EQ(whole(text), expected + u"+\r\n") << c.what;
    // A line starts where the one before it ends, plus 2 for the CR LF. The append above ends a
    // line, so there are at least two lines to compare.
    for (std::size_t line = 1; line < text.lineCount(); ++line)
      EXPECT_EQ(text.lineStart(line), text.lineStart(line - 1) + text.line(line - 1).size() + 2)
          << c.what;
  }
}

TEST(WrappedTextTest, WrapsAfterBlanksOrWithinALongWord) {
  UnitWidths widths = unitWide();
  struct Case {
    const char* what;
    std::u16string_view line;
    int width;
    std::vector<std::u16string> rows;
  };
  // In "abc def ghi" at width 9 the 'g' would still fit, but the word goes down whole. The tab
  // after "ab" reaches from column 2 to 4; "cd" would then end at 6, past the width of 5, and
  // starts a row.
  const std::vector<Case> cases = {
      {"fits", u"abc def", 7, {u"abc def"}},
      {"breaks after the last blank that fits", u"abc def ghi", 9, {u"abc def ", u"ghi"}},
      {"blanks at a row's end reach past the width", u"abc    def", 4, {u"abc    ", u"def"}},
      {"a word longer than a row is cut", u"abcdefghij", 4, {u"abcd", u"efgh", u"ij"}},
      {"a tab reaches the next stop", u"ab\tcd", 5, {u"ab\t", u"cd"}},
      {"an empty line is one row", u"", 4, {u""}},
  };
  for (const Case& c : cases) {
    WrappedText text;
    // Set before the text, so the rows come from append() itself; the next test also sets it
    // afterwards.
    text.setLayout(&widths, c.width);
    text.append(c.line);
    EXPECT_EQ(rowTexts(text), c.rows) << c.what;
  }
}

TEST(WrappedTextTest, RowsOfTextAppendedInPiecesAreTheRowsOfTheWholeText) {
  UnitWidths widths = unitWide();
  std::u16string all;
  // Words of 0 to 22 units against rows of 17: some are cut within, and the empty ones leave
  // blanks or line ends side by side.
  for (int i = 0; i < 300; ++i) {
    all += std::u16string(static_cast<std::size_t>(i % 23), u'w');
    all += (i % 5 == 0) ? u"\r\n" : u" ";
  }
  WrappedText once;
  once.setLayout(&widths, 17);
  once.append(all);
  // Parts of 7 units end inside words, so the last row must be broken anew as its line grows.
  WrappedText pieces;
  pieces.setLayout(&widths, 17);
  for (std::size_t at = 0; at < all.size(); at += 7)
    pieces.append(std::u16string_view(all).substr(at, 7));
  EXPECT_EQ(rowTexts(pieces), rowTexts(once));
  WrappedText laidOutAfter;
  laidOutAfter.append(all);
  laidOutAfter.setLayout(&widths, 17);
  EXPECT_EQ(rowTexts(laidOutAfter), rowTexts(once));
  // Makes sure that lines were wrapped at all; otherwise the comparisons above would say little.
  EXPECT_GT(once.rowCount(), once.lineCount());
}

TEST(WrappedTextTest, FindsTheRowOfAPositionAndTheLineOfARow) {
  UnitWidths widths = unitWide();
  WrappedText text;
  text.setLayout(&widths, 4);
  text.append(u"ab\r\nabcd efgh\r\nx");
  // A blank at a row's end stays on that row.
  ASSERT_EQ(rowTexts(text), (std::vector<std::u16string>{u"ab", u"abcd ", u"efgh", u"x"}));
  EXPECT_EQ(text.rowOf(0), 0u);
  EXPECT_EQ(text.rowOf(2), 0u) << "the line's end";
  EXPECT_EQ(text.rowOf(3), 0u) << "inside the CR LF";
  EXPECT_EQ(text.rowOf(4), 1u);
  EXPECT_EQ(text.rowOf(9), 2u) << "a row's end belongs to the next row";
  EXPECT_EQ(text.rowOf(13), 2u);
  EXPECT_EQ(text.rowOf(15), 3u);
  EXPECT_EQ(text.lineOfRow(2), 1u);
  EXPECT_EQ(text.rowStart(2), 9u);
  // Between CR and LF is no place to stand: 3 goes back to 2, the line's end.
  EXPECT_EQ(text.clamp(3), 2u);
  EXPECT_EQ(text.clamp(99), text.length());
  text.replace(4, 4, u"zz zz ");
  EXPECT_EQ(rowTexts(text),
            (std::vector<std::u16string>{u"ab", u"zz ", u"zz ", u"abcd ", u"efgh", u"x"}));
  EXPECT_EQ(text.firstRowOf(2), 5u);
}

}  // namespace
}  // namespace grimlode
