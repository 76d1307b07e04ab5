#include "core/ogf_stream.h"

#include <gtest/gtest.h>

#include "tests/support/memory_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode {
namespace {

using testing::MemoryFiles;
using testing::OgfBuilder;
using testing::RecordedNotices;

struct StreamFixture : ::testing::Test {
  MemoryFiles files;
  RecordedNotices notices;
  OgfStream stream{files, notices};
};

TEST_F(StreamFixture, TypeCodeEndOfFileRules) {
  struct Case {
    std::string bytes;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"", 0},
      {std::string(12, 'x'), 0},                               // 12 bytes or fewer: 0
      {std::string(12, 'x') + "\x05", 5},                      // 13 bytes
      {std::string(12, 'x') + std::string("\x05\x00", 2), 5},  // 14 bytes: high bytes zero
      {OgfBuilder().typeCode(17).str(), 17},
      {OgfBuilder().typeCode(-1).str(), -1},
      {OgfBuilder().rawAt(12, {2, 0, 0, 1}).str(), 0x01000002},  // little-endian, whole value
  };
  for (const auto& c : cases) {
    files.add("f", c.bytes);
    stream.open("f");
    stream.seek(12);
    EXPECT_EQ(stream.readInt32(), Value(c.expected)) << c.bytes.size() << " bytes";
    stream.close();
  }
  EXPECT_TRUE(notices.paths.empty());
}

TEST_F(StreamFixture, StringsEndAtZeroOrEndOfFile) {
  files.add("f", std::string("ab\0\0cd", 6));
  stream.open("f");
  EXPECT_EQ(stream.readString(), Value("ab"));
  EXPECT_EQ(stream.readString(), Value(""));
  EXPECT_EQ(stream.readString(), Value("cd"));  // no zero byte: ends at the end of the file
  EXPECT_EQ(stream.readString(), Value(""));    // past the end: empty, still a string
  EXPECT_EQ(stream.readByte(), Value(0));
  stream.seek(1000);
  EXPECT_EQ(stream.readInt32(), Value(0));
}

// A string is kept up to kLongestKeptString bytes; a longer one is cut there with the mark, and
// the stream goes on right after its zero byte (or at the end of the file) all the same.
TEST_F(StreamFixture, LongStringsAreCutWithAMarkAndTheNextFieldsReadInPlace) {
  const auto text = [](std::size_t n) {
    std::string bytes(n, 'q');
    for (std::size_t i = 0; i < n; i += 7) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
  };
  const std::string cut = text(kLongestKeptString) + kStringCutMark;
  struct Case {
    std::size_t length;
    std::string kept;
  };
  const Case cases[] = {
      {kLongestKeptString - 1, text(kLongestKeptString - 1)},
      {kLongestKeptString, text(kLongestKeptString)},
      {kLongestKeptString + 1, cut},
      {10000, cut},
      {(3u << 20) + 5, cut},  // across several of the largest read windows
  };
  for (const Case& c : cases) {
    files.add("f", text(c.length) + std::string("\0tail\0", 6) + "\x7f\x01\x02\x03");
    stream.open("f");
    EXPECT_TRUE(stream.readString() == Value(c.kept)) << c.length << " bytes";
    EXPECT_EQ(stream.readString(), Value("tail")) << c.length << " bytes";
    EXPECT_EQ(stream.readInt32(), Value(0x0302017f)) << c.length << " bytes";
    // With no zero byte the string ends at the end of the file, and the next one is empty.
    files.add("f", text(c.length));
    stream.open("f");
    EXPECT_TRUE(stream.readString() == Value(c.kept)) << c.length << " bytes to the end";
    EXPECT_EQ(stream.readString(), Value("")) << c.length << " bytes to the end";
    EXPECT_EQ(stream.readByte(), Value(0)) << c.length << " bytes to the end";
  }
}

TEST_F(StreamFixture, MissingPathNotifiesOncePerOpenAndReadsNull) {
  stream.open("missing");
  stream.seek(12);
  EXPECT_TRUE(stream.readInt32().isNull());
  EXPECT_TRUE(stream.readByte().isNull());
  EXPECT_TRUE(stream.readString().isNull());
  EXPECT_EQ(stream.size(), 0u);
  stream.close();
  stream.open("");
  EXPECT_EQ(notices.paths, (std::vector<std::string>{"missing", ""}));
}

TEST_F(StreamFixture, UnreadableFileReadsAsEmptyWithoutNotice) {
  files.addUnreadable("locked");
  stream.open("locked");
  stream.seek(12);
  EXPECT_EQ(stream.readInt32(), Value(0));
  EXPECT_EQ(stream.readString(), Value(""));
  EXPECT_TRUE(notices.paths.empty());
}

TEST_F(StreamFixture, OpenClosesThePreviousFileAndSeekIgnoresNegatives) {
  files.add("a", "AAAA");
  files.add("b", "BBBB");
  stream.open("a");
  stream.seek(2);
  stream.open("b");
  EXPECT_EQ(stream.readByte(), Value('B'));  // a fresh open starts at 0
  stream.seek(-5);
  EXPECT_EQ(stream.readByte(), Value('B'));
}

}  // namespace
}  // namespace grimlode
