/*
 * Drives the folder walk and the small path helpers beside it without touching a disk. The walk
 * gets its listings from an in-memory tree, or from a generated chain of folders for the depth
 * test, and reports through callbacks, which the fixture gathers into a list of found paths and a
 * list of folders that could not be listed. The returned count is checked apart from the paths,
 * because an empty optional and zero mean different things. Reparse tags, masks and name cutting
 * are pure functions, checked row by row from tables.
 */
#include "core/folder_scan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "tests/support/deep_folder_chain.h"

namespace grimlode {
namespace {

// A folder tree in memory: folder path (ending with "\") -> entries in listing order.
class FakeLister : public FolderLister {
 public:
  // Lookup is by exact text, so a key without its trailing backslash is never found and its folder
  // counts as one that cannot be listed.
  std::map<std::string, std::vector<FolderEntry>> folders;
  // Recorded before the lookup, so a folder missing from the map is noted too; an empty list
  // therefore proves that the walk asked for nothing at all.
  std::vector<std::string> opened;

  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    opened.push_back(folder);
    auto it = folders.find(folder);
    if (it == folders.end()) return nullptr;
    struct Listing : FolderListing {
      std::vector<FolderEntry> entries;
      std::size_t next_ = 0;
      bool next(FolderEntry& e) override {
        if (next_ >= entries.size()) return false;
        e = entries[next_++];
        return true;
      }
    };
    auto listing = std::make_unique<Listing>();
    // The listing takes its own copy and keeps its own position, so a parent's listing can pause
    // while a subfolder's runs and then go on where it stopped.
    listing->entries = it->second;
    return listing;
  }
  char separator() const override { return '\\'; }
};

FolderEntry file(const char* name) { return {name, false, false}; }
FolderEntry folder(const char* name) { return {name, true, false}; }

struct ScanFixture : ::testing::Test {
  // The paths found are fresh for each call, but unreadable gathers over all the calls of one
  // test. The count is overwritten even when the walk returns no value.
  std::vector<std::string> scan(std::string_view text,
                                std::optional<std::size_t>* count = nullptr) {
    std::vector<std::string> found;
    ScanCallbacks callbacks;
    callbacks.found = [&](const std::string& p) { found.push_back(p); };
    callbacks.unreadableFolder = [&](const std::string& f) { unreadable.push_back(f); };
    const auto result = scanFolder(lister, text, callbacks);
    if (count) *count = result;
    return found;
  }
  FakeLister lister;
  std::vector<std::string> unreadable;
};

TEST_F(ScanFixture, DepthFirstWithDotNamesSkippedAndMaskOnLowerCase) {
  // Entries are taken in listing order, not files first: everything under sub comes between a.ogf
  // and B.OGF. The last entry, ogf, has no dot and so fails the mask.
  lister.folders["C:\\m\\"] = {
      folder("."),       folder(".."),      file("a.ogf"),     folder("sub"),  file("B.OGF"),
      folder(".hidden"), file(".dot.ogf"),  file("c.ogf.bak"), file("d.ogfx"), file("e.og"),
      file("f.Ogf"),     file("x.y.z.ogf"), file("ogf")};
  lister.folders["C:\\m\\sub\\"] = {file("inner.ogf"), folder("deeper")};
  lister.folders["C:\\m\\sub\\deeper\\"] = {file("deep.OgF")};
  // Listed here so that a walk that wrongly entered .hidden would show never.ogf among the
  // results.
  lister.folders["C:\\m\\.hidden\\"] = {file("never.ogf")};
  std::optional<std::size_t> count;
  const auto found = scan("C:\\m", &count);
  const std::vector<std::string> expected = {
      "C:\\m\\a.ogf", "C:\\m\\sub\\inner.ogf", "C:\\m\\sub\\deeper\\deep.OgF",
      "C:\\m\\B.OGF", "C:\\m\\f.Ogf",          "C:\\m\\x.y.z.ogf"};
  EXPECT_EQ(found, expected);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(scan("C:\\m\\"), expected);  // a trailing backslash gives the same paths
}

TEST_F(ScanFixture, EmptyTextFindsNothingAndMissingFolderFindsZero) {
  // Starts at a value that neither call can give, so the checks below show that the walk itself
  // cleared it and then set it to zero.
  std::optional<std::size_t> count = 99;
  EXPECT_TRUE(scan("", &count).empty());
  EXPECT_FALSE(count.has_value());
  EXPECT_TRUE(lister.opened.empty());
  EXPECT_TRUE(scan("C:\\nowhere", &count).empty());
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(unreadable, std::vector<std::string>{"C:\\nowhere\\"});
}

TEST_F(ScanFixture, FolderLinksAreNotFollowed) {
  lister.folders["r\\"] = {FolderEntry{"loop", true, true}, file("a.ogf")};
  // The link's target can be listed, so following the link would add r\loop\b.ogf to the result.
  lister.folders["r\\loop\\"] = {file("b.ogf")};
  EXPECT_EQ(scan("r"), std::vector<std::string>{"r\\a.ogf"});
}

// The walk keeps no frame per level on the stack it runs on: a tree of 20,000 levels (what
// Windows' long paths allow of one-letter folders is some 16,000) is walked on a worker thread
// with the default stack, in the same order as a shallow one: every "a.ogf" on the way down,
// every "b.ogf" on the way back up.
TEST(DeepTree, TwentyThousandLevelsOnAWorkerThread) {
  constexpr std::size_t kDepth = 20000;
  testing::DeepFolderChain chain(kDepth);
  std::size_t found = 0;
  bool inOrder = true;
  std::optional<std::size_t> count;
  std::thread worker([&] {
    ScanCallbacks callbacks;
    callbacks.found = [&](const std::string& path) {
      // Once one path is out of place the flag stays false. The position passed is the number of
      // paths found before this one, so the increment has to come after the check.
      inOrder = inOrder && chain.isFoundInOrder(found, path);
      ++found;
    };
    count = scanFolder(chain, "C:\\m", callbacks);
  });
  worker.join();
  // Two files in the top folder and in each of the 20,000 below it: 2 * 20,001 = 40,002.
  EXPECT_EQ(count, 2 * (kDepth + 1));
  EXPECT_EQ(found, 2 * (kDepth + 1));
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(chain.opened, kDepth + 1);
}

// A folder that is a reparse point is walked unless its tag names another place.
TEST(ReparseTag, OnlyNameSurrogatesAreFolderLinks) {
  // The deciding bit is 0x20000000: 0xA0000003 has it and is a link, 0x9000001C lacks it and is
  // walked. Tags 0 and 1 lack it as well, yet count as links.
  struct Case {
    const char* name;
    std::uint32_t tag;
    bool isLink;
  };
  const Case cases[] = {
      {"symbolic link", 0xA000000C, true},
      {"junction or mount point", 0xA0000003, true},
      {"WSL symbolic link", 0xA000001D, true},
      {"unknown name surrogate", 0x2000BEEF, true},
      {"no tag told (Wine)", 0x00000000, true},
      {"reserved", 0x00000001, true},
      {"deduplicated", 0x80000013, false},
      {"compressed (WOF)", 0x80000017, false},
      {"app execution alias", 0x8000001B, false},
      {"projected file system", 0x9000001C, false},
      {"unknown", 0x0000BEEF, false},
      {"unknown Microsoft tag", 0x80001234, false},
  };
  for (const Case& c : cases) EXPECT_EQ(reparseTagIsFolderLink(c.tag), c.isLink) << c.name;
  // A cloud client's placeholders: IO_REPARSE_TAG_CLOUD and its variants _1 to _F.
  for (std::uint32_t variant = 0; variant <= 0xF; ++variant) {
    // The shift binds tighter than the bitwise or, so the variant lands in bits 12 to 15: variant
    // 0xF gives 0x9000F01A.
    EXPECT_FALSE(reparseTagIsFolderLink(0x9000001A | variant << 12)) << "cloud variant " << variant;
  }
}

// A star takes any run, even an empty one, a question mark exactly one character and # one digit.
// The last row has no c to find, so a matcher that retries every split of the stars does the most
// work there.
TEST(MaskMatch, Language) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  const Case cases[] = {
      {"a.ogf", "*.ogf", true},
      {".ogf", "*.ogf", true},
      {"a.ogf.ogf", "*.ogf", true},
      {"a.ogfx", "*.ogf", false},
      {"a.og", "*.ogf", false},
      {"file7.ogf", "file#.*", true},
      {"filex.ogf", "file#.*", false},
      {"ab", "a?", true},
      {"a", "a?", false},
      {"", "*", true},
      {"abc", "a*c*", true},
      {"aaaaaaaaaaaaaaab", "*a*a*a*c", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

// The folder part ends at the last backslash or at a drive's colon, and is cut before the dot is
// looked for: in dir.d\noext the dot belongs to the folder and the name stays whole.
TEST(FileNameWithoutExtension, CutsFolderAndLastDot) {
  EXPECT_EQ(fileNameWithoutExtension("C:\\m\\sub\\x.y.z.ogf"), "x.y.z");
  EXPECT_EQ(fileNameWithoutExtension("C:name.ogf"), "name");
  EXPECT_EQ(fileNameWithoutExtension("plain"), "plain");
  EXPECT_EQ(fileNameWithoutExtension("dir.d\\noext"), "noext");
  EXPECT_EQ(fileNameWithoutExtension(""), "");
}

}  // namespace
}  // namespace grimlode
