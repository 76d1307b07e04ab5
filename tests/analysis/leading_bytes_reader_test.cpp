/*
 * Checks that the reader appends 513 values to the array on each run, one per file byte from a
 * start offset, with zeros past the end of the file. The fixture connects the reader to in-memory
 * files, a notice recorder and a list of reported sizes; tests set path, then trigger a read
 * through doEvent1 or doClear.
 */
#include "analysis/leading_bytes_reader.h"

#include <gtest/gtest.h>

#include "tests/support/memory_files.h"

namespace grimlode {
namespace {

using testing::MemoryFiles;
using testing::RecordedNotices;

// Neighbouring bytes differ (1, 8, 15, ...) and the pattern repeats only after 256, so a read from
// a slightly wrong offset shows.
std::string bytesFrom(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((i * 7 + 1) % 256);
  return s;
}

struct ReaderFixture : ::testing::Test {
  ReaderFixture() {
    // The callbacks look at path and array when called, so a test can change either between reads.
    reader.FileName = [this] { return Value(path); };
    reader.Array = [this] { return array; };
    reader.onEvent2 = [this](std::int32_t size) { sizes.push_back(size); };
  }
  std::vector<std::int32_t> expectedFrom(const std::string& bytes, std::size_t start) {
    std::vector<std::int32_t> v;
    for (std::size_t i = start; i < start + 513; ++i) {
      // Through unsigned char, bytes from 0x80 up are expected as 128..255, not as negative
      // numbers.
      v.push_back(i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0);
    }
    return v;
  }
  // files and notices stand before reader because members are initialised in this order and reader
  // is built from them.
  MemoryFiles files;
  RecordedNotices notices;
  TClassMultiElementEx_8B47C50 reader{files, notices};
  std::shared_ptr<IntegerArray> array = std::make_shared<IntegerArray>();
  std::string path;
  std::vector<std::int32_t> sizes;
};

TEST_F(ReaderFixture, Reads513ValuesWithZerosPastTheEnd) {
  for (int size : {0, 100, 513, 1000}) {
    const std::string bytes = bytesFrom(size);
    path = "f" + std::to_string(size);
    files.add(path, bytes);
    array->clear();
    reader.doEvent1();
    EXPECT_EQ(array->items(), expectedFrom(bytes, 0)) << size;
  }
  // The whole file's size is reported, not the number of values read, and a first size of 0 counts
  // as a change.
  EXPECT_EQ(sizes, (std::vector<std::int32_t>{0, 100, 513, 1000}));
  EXPECT_TRUE(notices.paths.empty());
}

TEST_F(ReaderFixture, AppendsWithoutClearingAndReportsOnlyChangedSizes) {
  files.add("a", bytesFrom(50));
  files.add("b", bytesFrom(50));
  path = "a";
  reader.doEvent1();
  path = "b";
  reader.doEvent1();
  EXPECT_EQ(array->count(), 1026u);
  EXPECT_EQ(sizes, std::vector<std::int32_t>{50});  // the same size fires once
}

TEST_F(ReaderFixture, StartOffsetFromDoClearStays) {
  const std::string bytes = bytesFrom(600);
  files.add("f", bytes);
  path = "f";
  reader.doClear(Value(16));
  EXPECT_EQ(array->items(), expectedFrom(bytes, 16));
  array->clear();
  // doClear has read at once and kept 16 as the start, which this plain read uses again.
  reader.doEvent1();
  EXPECT_EQ(array->items(), expectedFrom(bytes, 16));
  array->clear();
  reader.doClear(Value("32abc"));
  EXPECT_EQ(array->items(), expectedFrom(bytes, 32));
  array->clear();
  // Text without leading digits sets the start to 0; it does not leave the earlier 32 in place.
  reader.doClear(Value("x32"));
  EXPECT_EQ(array->items(), expectedFrom(bytes, 0));
  array->clear();
  reader.doClear(Value(100000));  // past the end: all zeros
  EXPECT_EQ(array->items(), std::vector<std::int32_t>(513, 0));
}

TEST_F(ReaderFixture, MissingFileGivesOneNoticeAndZeros) {
  path = "gone";
  reader.doEvent1();
  EXPECT_EQ(notices.paths, std::vector<std::string>{"gone"});
  EXPECT_EQ(array->items(), std::vector<std::int32_t>(513, 0));
  EXPECT_EQ(sizes, std::vector<std::int32_t>{0});
  array->clear();
  files.addUnreadable("locked");
  path = "locked";
  reader.doEvent1();
  // A file that is there but cannot be read gives zeros without a notice.
  EXPECT_EQ(notices.paths.size(), 1u);
  EXPECT_EQ(array->items(), std::vector<std::int32_t>(513, 0));
  EXPECT_EQ(sizes.size(), 1u);  // 0 again: no new size
}

TEST_F(ReaderFixture, NoArrayReadsAndDrops) {
  files.add("f", bytesFrom(10));
  path = "f";
  reader.Array = nullptr;
  reader.doEvent1();
  // The file is opened even though there is nowhere to put the values.
  EXPECT_EQ(files.opens, 1);
}

}  // namespace
}  // namespace grimlode
