/*
 * Checks how a saved list of lines is turned into file bytes and back. Splitting and joining
 * handle the line ends; the encode and decode pair adds the choice between the ANSI code page and
 * UTF-8 behind a byte order mark. Decoding looks for that mark, so encoding must write it whenever
 * plain ANSI bytes would lose text or be mistaken for marked text.
 */
#include "core/saved_lines.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/cp1251.h"

namespace grimlode {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

// How GoogleTest shows a case: by its name, not its bytes.
void PrintTo(const SplitCase& testCase, std::ostream* out) { *out << testCase.name; }

class SplitSavedLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSavedLines, FollowsTheLineRules) {
  EXPECT_EQ(splitSavedLines(GetParam().bytes), GetParam().lines);
}

// A CR ends a line and takes one following LF with it, so "a\r\n\nb" gives "a" and "\nb". A CR at
// the very end adds no empty line. Strings with a zero byte need an explicit length, or the
// literal would stop there. The case names become test names, so they must be unique and free of
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitSavedLines,
    ::testing::Values(SplitCase{"Empty", "", {}},
                      SplitCase{"OneLineCrLf", "C:\\Games\r\n", {"C:\\Games"}},
                      SplitCase{"LastLineWithoutCr", "C:\\a\r\nD:\\b", {"C:\\a", "D:\\b"}},
                      SplitCase{"CrAlone", "a\rb\r", {"a", "b"}},
                      SplitCase{"OnlyOneLfSkipped", "a\r\n\nb", {"a", "\nb"}},
                      SplitCase{"LoneLfIsOrdinary", "a\nb\nc\n", {"a\nb\nc\n"}},
                      SplitCase{"EmptyLines", "\r\n\r\nx", {"", "", "x"}},
                      SplitCase{"ZeroByteEndsText", std::string("ab\0cd\r\nef", 9), {"ab"}},
                      SplitCase{"ZeroByteFirst", std::string("\0abc", 4), {}},
                      SplitCase{"CrBeforeZero", std::string("a\r\0b", 4), {"a"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(JoinSavedLines, EndsEveryLineWithCrLf) {
  EXPECT_EQ(joinSavedLines({}), "");
  EXPECT_EQ(joinSavedLines({""}), "\r\n");
  EXPECT_EQ(joinSavedLines({"C:\\a", "x\ny"}), "C:\\a\r\nx\ny\r\n");
}

// The LF inside the last line survives because it has no CR before it; a line holding a CR or a
// zero byte would not come back whole.
TEST(JoinSavedLines, SplitGivesTheLinesBack) {
  const Lines lines = {"C:\\Games\\Мир", "", "a\nb"};
  EXPECT_EQ(splitSavedLines(joinSavedLines(lines)), lines);
}

// Windows-1251 stands in for the system's ANSI code page.
const AnsiCodec kCp1251{[](std::string_view ansi) { return cp1251ToUtf8(ansi); },
                        [](std::string_view utf8) { return utf8ToCp1251(utf8); }};

TEST(SavedFileEncoding, AnsiTextStaysByteForByte) {
  const std::string bytes = "C:\\\xCC\xEE\xE4\xE5\xEB\xE8\r\n";  // "C:\Модели" in 1251
  const Lines lines = decodeSavedFile(bytes, kCp1251);
  EXPECT_EQ(lines, Lines{"C:\\Модели"});
  EXPECT_EQ(encodeSavedFile(lines, kCp1251), bytes);
}

// One character the code page lacks switches the whole file to UTF-8, not just its line.
TEST(SavedFileEncoding, TextOutsideTheCodePageIsWrittenAsMarkedUtf8) {
  const Lines lines = {"C:\\日本", "Ω"};
  const std::string bytes = encodeSavedFile(lines, kCp1251);
  EXPECT_EQ(bytes,
            "\xEF\xBB\xBF"
            "C:\\日本\r\nΩ\r\n");
  EXPECT_EQ(decodeSavedFile(bytes, kCp1251), lines);
}

// Written plainly, these bytes would be taken for the mark on reading and "x" alone would be left.
TEST(SavedFileEncoding, AnsiTextThatLooksLikeTheMarkIsMarked) {
  const Lines lines = {"п»їx"};  // 1251 bytes EF BB BF 78
  const std::string bytes = encodeSavedFile(lines, kCp1251);
  EXPECT_TRUE(bytes.starts_with(kUtf8Bom));
  EXPECT_EQ(decodeSavedFile(bytes, kCp1251), lines);
}

TEST(SavedFileEncoding, EmptyListGivesEmptyFile) {
  EXPECT_EQ(encodeSavedFile({}, kCp1251), "");
  EXPECT_TRUE(decodeSavedFile("", kCp1251).empty());
  EXPECT_TRUE(decodeSavedFile(kUtf8Bom, kCp1251).empty());
}

}  // namespace
}  // namespace grimlode
