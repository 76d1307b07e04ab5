/*
 * Checks the text the description block gives for one file, using in-memory files and recorded
 * notices. describe sends a path through doEvent1 and returns what onEvent1 received, and the
 * tests compare that with header followed by one bracketed line per string. Several cases end the
 * file too early: the block must then give empty strings and still complete its text.
 */
#include "analysis/description_block.h"

#include <gtest/gtest.h>

#include "tests/support/memory_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode {
namespace {

using testing::MemoryFiles;
using testing::OgfBuilder;
using testing::RecordedNotices;

// typeName goes in exactly as given, so the container cases pass theirs with a space on each side.
std::string header(const std::string& path, const std::string& typeName) {
  return "Файл \r\n[ " + path + " ]  \r\nсодержит " + typeName + "\r\n";
}

// files and notices are declared before block because members are initialised in that order and
// block is built from both.
struct DescriptionFixture : ::testing::Test {
  DescriptionFixture() {
    block.onEvent1 = [this](const std::string& text) { fired.push_back(text); };
  }
  std::string describe(const std::string& path) {
    fired.clear();
    block.doEvent1(path);
    EXPECT_EQ(fired.size(), 1u) << "one description per request";
    // A failed EXPECT does not leave the function, so the empty case is caught here before front()
    // is called.
    return fired.empty() ? std::string() : fired.front();
  }
  MemoryFiles files;
  RecordedNotices notices;
  TClassMultiElementEx_8B5C560 block{files, notices};
  std::vector<std::string> fired;
};

TEST_F(DescriptionFixture, DescribesEveryCategory) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;
  };
  // Type codes 2 and 17 give two strings, 5 gives as many as its entry count says, and 6 and the
  // unknown 7 give none. In container-cut the count says 3 but one string is stored, so "<only>"
  // is followed by two "<>" lines.
  const Case cases[] = {
      {"model2", OgfBuilder::model("body", "skin").str(),
       header("model2", "МОДЕЛЬ") + "<body>\r\n<skin>\r\n"},
      {"model17", OgfBuilder().typeCode(17).stringsAt(48, {"body", "skin"}).str(),
       header("model17", "МОДЕЛЬ") + "<body>\r\n<skin>\r\n"},
      {"model-at-20", OgfBuilder().typeCode(2).truncate(20).str(),  // ends at 20: two empties
       header("model-at-20", "МОДЕЛЬ") + "<>\r\n<>\r\n"},
      {"container", OgfBuilder::container({"one", "two"}).str(),
       header("container", " КОНТЕЙНЕР ") + "<one>\r\n<two>\r\n"},
      {"container0", OgfBuilder::container({}).str(), header("container0", " КОНТЕЙНЕР ")},
      {"container-cut", OgfBuilder::container({"only"}).entryCount(3).str(),
       header("container-cut", " КОНТЕЙНЕР ") + "<only>\r\n<>\r\n<>\r\n"},
      {"container14", std::string(12, 'x') + std::string("\x05\x00", 2),
       header("container14", " КОНТЕЙНЕР ")},  // the count lies past the end: 0
      {"lighting", OgfBuilder().typeCode(6).stringsAt(20, {"ignored"}).str(),
       header("lighting", "ОСВЕЩЕНИЕ")},
      {"seven", OgfBuilder().typeCode(7).str(), header("seven", "нет данных о типе")},
      {"empty", "", header("empty", "нет данных о типе")},
  };
  for (const auto& c : cases) {
    files.add(c.name, c.bytes);
    EXPECT_EQ(describe(c.name), c.expected) << c.name;
  }
  // Each file exists, even the empty one, and a file that is merely too short raises no notice.
  EXPECT_TRUE(notices.paths.empty());
}

TEST_F(DescriptionFixture, StringsAreDecodedFromWindows1251AndKeptLiterally) {
  // "Тест" in Windows-1251, then a string holding "%1" and "%".
  files.add("p %1 %2", OgfBuilder::model("\xD2\xE5\xF1\xF2", "100% %1").str());
  // The path and the second string both hold text that looks like placeholders; filling a template
  // one placeholder after another would rewrite it, so it must come out unchanged.
  EXPECT_EQ(describe("p %1 %2"), header("p %1 %2", "МОДЕЛЬ") + "<Тест>\r\n<100% %1>\r\n");
}

// The entry count alone decides the number of lines: the file is padded to just 24 bytes, yet 255
// "<>" lines are expected.
TEST_F(DescriptionFixture, Container255EntriesWithNoStrings) {
  files.add("c", OgfBuilder().typeCode(5).entryCount(255).padTo(24).str());
  std::string expected = header("c", " КОНТЕЙНЕР ");
  for (int i = 0; i < 255; ++i) expected += "<>\r\n";
  EXPECT_EQ(describe("c"), expected);
}

TEST_F(DescriptionFixture, StringWithoutZeroEndsAtEndOfFile) {
  // The three bytes fill offsets 20 to 22 and the file ends there, so the first string is "abc"
  // and the second starts past the end and is empty.
  files.add("m", OgfBuilder().typeCode(2).rawAt(20, {'a', 'b', 'c'}).str());
  EXPECT_EQ(describe("m"), header("m", "МОДЕЛЬ") + "<abc>\r\n<>\r\n");
}

TEST_F(DescriptionFixture, MissingFileGivesTheLineAloneAfterOneNotice) {
  EXPECT_EQ(describe("gone"), header("gone", "нет данных о типе"));
  EXPECT_EQ(notices.paths, std::vector<std::string>{"gone"});
  // A file that exists but cannot be read gives the same text as a missing one, without a notice:
  // the list still has the single entry from "gone".
  files.addUnreadable("locked");
  EXPECT_EQ(describe("locked"), header("locked", "нет данных о типе"));
  EXPECT_EQ(notices.paths.size(), 1u);
}

TEST_F(DescriptionFixture, RequestsAreIndependent) {
  files.add("c", OgfBuilder::container({"a", "b", "c"}).str());
  files.add("l", OgfBuilder().typeCode(6).str());
  // Run only for its effect on the block: the three strings of "c" must not show up in the
  // description of "l" that follows.
  describe("c");
  EXPECT_EQ(describe("l"), header("l", "ОСВЕЩЕНИЕ"));
  EXPECT_EQ(describe("c"), describe("c"));
}

}  // namespace
}  // namespace grimlode
