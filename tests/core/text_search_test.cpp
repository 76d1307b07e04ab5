/*
 * Checks the text search with a table of single finds and with walks over a longer text, then the
 * case folding on its own. The searches read their text through pieces, so the same find runs over
 * the text whole and over PiecedText, which cuts it at fixed borders; the result must not depend
 * on where the cuts fall. Positions count UTF-16 units, and a range leaves out its end. A find
 * down starts at or after `from`, a find up ends at or before it, which lets a walk resume at the
 * edge of the last match.
 */
#include "core/text_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace grimlode {
namespace {

// A text kept in pieces of `size` units, as a view of its own may keep it.
class PiecedText : public SearchedText {
 public:
  // Keeps a view, not a copy: the units must outlive this object. `size` must not be 0, since
  // pieceAt() divides by it.
  PiecedText(std::u16string_view units, std::size_t size) : units_(units), size_(size) {}
  std::size_t length() const override { return units_.size(); }
  Piece pieceAt(std::size_t at) const override {
    // Rounds down to the first unit of the piece: with pieces of 3 in a text of 7, position 5
    // gives the units 3 to 5, and position 6 the last piece, one unit long. The piece may thus
    // begin before `at`. Past the end of the text `start` could lie beyond the units, where
    // substr() throws.
    const std::size_t start = at - at % size_;
    return {start, units_.substr(start, std::min(size_, units_.size() - start))};
  }

 private:
  std::u16string_view units_;
  std::size_t size_;
};

// The defaults: down, in either case, parts of words too, as the results in kCases require.
constexpr SearchOptions kDown{};
constexpr SearchOptions kUp{.down = false};
constexpr SearchOptions kDownCase{.down = true, .matchCase = true};
constexpr SearchOptions kDownWord{.down = true, .wholeWord = true};
constexpr SearchOptions kUpWord{.down = false, .wholeWord = true};

struct Case {
  const char* name;
  std::u16string_view text;
  std::u16string_view what;
  // The lowest start allowed going down, the highest end allowed going up; it may lie past the end
  // of the text.
  std::size_t from;
  SearchOptions options;
  // Null where nothing may be found.
  std::optional<TextRange> expected;
};

// "Файл \r\nсодержит МОДЕЛЬ\r\n": CR at 5, LF at 6, "содержит" at 7, "МОДЕЛЬ" at 16, CR LF at 22.
constexpr std::u16string_view kDescribed = u"Файл \r\nсодержит МОДЕЛЬ\r\n";

// Up from 6 in "abc abc" gives 0 to 3, since the match at 4 ends at 7, past `from`. A whole word
// has no letter, digit or underscore beside it, but this counts just where the pattern's own edge
// is such a unit: ".ogf" is found in "a.ogf b" although 'a' stands before the dot. With case
// ignored, "Σ" also finds the final "ς", which is a small letter of its own and no capital's plain
// pair.
const Case kCases[] = {
    {"down from the start", u"abc abc", u"abc", 0, kDown, TextRange{0, 3}},
    {"down past a match begun", u"abc abc", u"abc", 1, kDown, TextRange{4, 7}},
    {"down from the end of a match", u"abc abc", u"abc", 3, kDown, TextRange{4, 7}},
    {"down: none after the last", u"abc abc", u"abc", 5, kDown, std::nullopt},
    {"down from past the end", u"abc", u"abc", 9, kDown, std::nullopt},
    {"up from the end", u"abc abc", u"abc", 7, kUp, TextRange{4, 7}},
    {"up: a match must end before", u"abc abc", u"abc", 6, kUp, TextRange{0, 3}},
    {"up: none before the first", u"abc abc", u"abc", 2, kUp, std::nullopt},
    {"up from past the end", u"abc", u"bc", 9, kUp, TextRange{1, 3}},
    {"overlapping, down", u"aaaa", u"aa", 1, kDown, TextRange{1, 3}},
    {"overlapping, up", u"aaaa", u"aa", 3, kUp, TextRange{1, 3}},
    {"one unit, up", u"xyxy", u"x", 2, kUp, TextRange{0, 1}},
    {"not there", u"abc", u"abd", 0, kDown, std::nullopt},
    {"empty pattern", u"abc", u"", 0, kDown, std::nullopt},
    {"longer than the text", u"ab", u"abc", 0, kDown, std::nullopt},
    {"Latin case", u"ABC abc", u"abc", 0, kDown, TextRange{0, 3}},
    {"Latin case matched", u"ABC abc", u"abc", 0, kDownCase, TextRange{4, 7}},
    {"Cyrillic case", u"ФАЙЛ файл", u"файл", 0, kDown, TextRange{0, 4}},
    {"Cyrillic case matched", u"ФАЙЛ Файл файл", u"файл", 0, kDownCase, TextRange{10, 14}},
    {"Ё and ё", u"ЁЖИК ёжик", u"ёжик", 1, kDown, TextRange{5, 9}},
    {"Ukrainian and Belarusian letters", u"ҐЇЎ", u"ґїў", 0, kDown, TextRange{0, 3}},
    {"Latin-1 letters", u"ÀÉ àé", u"àé", 1, kDown, TextRange{3, 5}},
    {"× is no capital of ÷", u"×÷", u"÷", 0, kDown, TextRange{1, 2}},
    // 'A' (0x41) and 'с' (0x441) share their low byte, and so a shift.
    {"units sharing a shift", u"xсAсAz", u"сAz", 0, kDown, TextRange{3, 6}},
    {"units sharing a shift, up", u"сAсAxz", u"сAс", 6, kUp, TextRange{0, 3}},
    {"whole word", u"файлы файл", u"файл", 0, kDownWord, TextRange{6, 10}},
    {"whole word: not inside one", u"афайл", u"файл", 0, kDownWord, std::nullopt},
    {"whole word up", u"файл файлы", u"файл", 10, kUpWord, TextRange{0, 4}},
    {"whole word up skips a part", u"ab xab ab", u"ab", 9, kUpWord, TextRange{7, 9}},
    {"whole word in a path", u"[ C:\\d\\file.ogf ]", u"file", 0, kDownWord, TextRange{7, 11}},
    {"whole word, the pattern's own edge", u"a.ogf b", u".ogf", 0, kDownWord, TextRange{1, 5}},
    {"whole word, digits", u"f12 f1 ", u"f1", 0, kDownWord, TextRange{4, 6}},
    {"whole word, underscore", u"f1_e f1", u"f1", 0, kDownWord, TextRange{5, 7}},
    {"whole word, guillemets", u"«ток»", u"ток", 0, kDownWord, TextRange{1, 4}},
    {"CR LF ends a word", u"abc\r\nabc\r\n", u"abc", 1, kDownWord, TextRange{5, 8}},
    {"CR LF at the match's start", kDescribed, u"\r\nсодержит", 0, kDown, TextRange{5, 15}},
    {"CR LF at the match's end", kDescribed, u"МОДЕЛЬ\r\n", 0, kDown, TextRange{16, 24}},
    {"CR LF at both ends, up", kDescribed, u" \r\nсодержит МОДЕЛЬ\r\n", 24, kUp, TextRange{4, 24}},
    {"a lone LF", kDescribed, u"\n", 6, kDown, TextRange{6, 7}},
    {"from between CR and LF, down", u"x\r\nx", u"x", 2, kDown, TextRange{3, 4}},
    {"from between CR and LF, up", u"x\r\nx", u"x", 2, kUp, TextRange{0, 1}},
    {"a letter's three forms", u"aΣς", u"σ", 0, kDown, TextRange{1, 2}},
    {"a letter's three forms, up", u"aΣς", u"Σ", 3, kUp, TextRange{2, 3}},
    {"a word after a line end, up", kDescribed, u"модель", 25, kUpWord, TextRange{16, 22}},
};

// Every case in one piece, and in pieces of a few units, so that matches and their word edges
// fall across the pieces' borders.
TEST(FindInText, FindsWhatAFindDialogFindsInAnyPieces) {
  for (const Case& c : kCases) {
    EXPECT_EQ(findInText(WholeText(c.text), c.what, c.from, c.options), c.expected) << c.name;
    // Pieces of 1 put a border between any two units; pieces of 3 cut "abc abc" at 3 and 6, so the
    // match from 4 to 7 lies in two of them.
    for (std::size_t size : {1, 2, 3, 5}) {
      EXPECT_EQ(findInText(PiecedText(c.text, size), c.what, c.from, c.options), c.expected)
          << c.name << ", pieces of " << size;
    }
  }
}

// Down and up meet every match, each once, in order, from either end of a longer text.
TEST(FindInText, DownAndUpWalkEveryMatchInOrder) {
  constexpr std::size_t kLines = 200;
  std::u16string text;
  for (std::size_t line = 0; line < kLines; ++line)
    text += u"Файл \r\n[ C:\\модели\\f" + std::u16string(line % 7, u'x') + u".ogf ]  \r\n";
  // Occurs once in each round of the loop, as the other backslash has a Cyrillic letter after it:
  // first at 18, then at 48. The run of 0 to 6 'x' varies the distance between matches, so they
  // meet the borders of pieces of 64 at different places.
  const std::u16string_view what = u"\\f";
  for (std::size_t size : {std::size_t{1}, std::size_t{64}, text.size()}) {
    const PiecedText pieces(text, size);
    std::vector<std::size_t> down;
    // Going on from the end of a match cannot find it again: after 18 to 20, the search from 20
    // meets the one at 48.
    for (auto found = findInText(pieces, what, 0, kDown); found;
         found = findInText(pieces, what, found->end, kDown))
      down.push_back(found->start);
    std::vector<std::size_t> up;
    // The mirror of the walk down: a match must end by `from`, so going on from the start of the
    // last one leaves that one out.
    for (auto found = findInText(pieces, what, text.size(), kUp); found;
         found = findInText(pieces, what, found->start, kUp))
      up.push_back(found->start);
    // Counted before the comparison, so that two walks that find nothing cannot pass as equal.
    ASSERT_EQ(down.size(), kLines) << "pieces of " << size;
    std::reverse(up.begin(), up.end());
    EXPECT_EQ(up, down) << "pieces of " << size;
    for (std::size_t i = 0; i < down.size(); ++i) EXPECT_EQ(text.substr(down[i], 2), what) << i;
  }
}

TEST(FoldCase, CapitalsBecomeSmallLettersAndNothingElseChanges) {
  // The distance from capital to small letter differs by block: 0x20 for Я, 0x50 for Ё, 1 for Ґ,
  // and for Ÿ (0x178) the small letter lies lower, at 0xFF. × stands among the Latin-1 capitals,
  // 0x20 below ÷, yet must stay as it is.
  const std::pair<char16_t, char16_t> folds[] = {
      {u'Z', u'z'}, {u'z', u'z'}, {u'Я', u'я'}, {u'Ё', u'ё'}, {u'Ђ', u'ђ'}, {u'Ґ', u'ґ'},
      {u'Ω', u'ω'}, {u'Ÿ', u'ÿ'}, {u'Ա', u'ա'}, {u'×', u'×'}, {u'1', u'1'}, {u'…', u'…'},
  };
  // As an int the unit prints as its code; C++20 streams take no char16_t.
  for (const auto& [unit, small] : folds) EXPECT_EQ(foldCase(unit), small) << int(unit);
}

}  // namespace
}  // namespace grimlode
