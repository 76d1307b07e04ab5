// The folder scan and the statistics run on a real folder tree with the system's file services
// and the read-ahead: links, folders and files that cannot be read, a file that vanishes between
// the walk and the read, and names that are not plain ASCII words; the walk with folders listed
// ahead meets links and unreadable folders where the sequential walk does. POSIX only.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/one_file_cache.h"
#include "platform/file_services.h"
#include "readahead/folder_walk_ahead.h"
#include "readahead/prefetch_opener.h"
#include "tests/support/ogf_builder.h"
#include "tests/support/statistics_log.h"
#include "tests/support/unprivileged_user.h"

namespace grimlode {
namespace {

namespace fs = std::filesystem;
using testing::asUnprivilegedUser;
using testing::OgfBuilder;
using testing::statisticsLog;
using testing::StatisticsLog;

// Each test gets a folder of its own, fills it through file(), and compares the paths file()
// returned with what scan() reports. Tests may take permissions away or add links to ancestors, so
// the cleanup has to cope with both.
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/grimlode-tree-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern is a writable array and is read
    // only after the call.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // mkdtemp gives the folder to its owner alone. Without read and execute for others, the tests
    // that scan as an unprivileged user could not list even the root.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    // The iterator enters a folder only on its next step, after the body has given the owner its
    // rights back, so a folder shut by a test can still be opened and emptied.
    for (const auto& entry :
         fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied)) {
      std::error_code ignored;
      // fs::permissions follows links, so a link is left out: the call would change its target.
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    }
    fs::permissions(root_ / "locked", fs::perms::owner_all, ignored_);
    // remove_all deletes a link itself and does not go through it, so the links back to the root
    // do no harm here.
    fs::remove_all(root_, ignored_);
  }

  // Creates the missing parent folders and returns the full path in the form the scan reports. The
  // temporary stream closes at the end of its statement, so the bytes are written before the path
  // is returned.
  std::string file(const std::string& relative, const std::string& bytes) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  struct Scan {
    std::vector<std::string> found;
    std::vector<std::string> unreadableFolders;
  };
  Scan scan() const {
    Scan result;
    ScanCallbacks callbacks;
    callbacks.found = [&](const std::string& path) { result.found.push_back(path); };
    callbacks.unreadableFolder = [&](const std::string& path) {
      result.unreadableFolders.push_back(path);
    };
    scanFolder(*makeSystemFolderLister(), root_.string(), callbacks);
    return result;
  }

  // The statistics run with the full log, through the read-ahead and the one-file cache as
  // grimlode-cli runs it; the log entries and the notices.
  static StatisticsLog runStatistics(const std::vector<std::string>& paths) {
    // Opener, read-ahead and cache are each built on the one before and destroyed in reverse
    // order, so none outlives what it reads through.
    const auto system = makeSystemFileOpener();
    PrefetchOpener prefetch(*system);
    for (const auto& path : paths) prefetch.add(path);
    OneFileCache cache(prefetch);
    return statisticsLog(cache, paths, true);
  }

  fs::path root_;
  std::error_code ignored_;
};

// Followed, the links would give the one file again under a/loop/a/ and a-again/; a single path in
// the result shows that neither was entered.
TEST_F(TreeTest, ALinkBackToAnAncestorIsNotFollowed) {
  const std::string inner = file("a/inner.ogf", OgfBuilder().typeCode(6).str());
  fs::create_directory_symlink(root_, root_ / "a" / "loop");
  fs::create_directory_symlink(root_ / "a", root_ / "a-again");
  EXPECT_EQ(scan().found, std::vector<std::string>{inner});
}

TEST_F(TreeTest, AFolderThatCannotBeListedIsSkippedAndNamed) {
  const std::string open = file("open/x.ogf", OgfBuilder().typeCode(2).str());
  file("locked/y.ogf", OgfBuilder().typeCode(2).str());
  fs::permissions(root_ / "locked", fs::perms::none);
  const std::string lockedFolder = (root_ / "locked").string() + "/";
  // Permission bits do not stop root, so the scan runs as an unprivileged user, and the lambda
  // hands its verdict back as a bool.
  asUnprivilegedUser([&] {
    const Scan result = scan();
    return result.found == std::vector<std::string>{open} &&
           result.unreadableFolders == std::vector<std::string>{lockedFolder};
  });
}

TEST_F(TreeTest, TheWalkAheadNamesUnreadableFoldersAndSkipsLinksWhereTheSequentialWalkDoes) {
  for (const char* name : {"a/one.ogf", "locked/inner/x.ogf", "b/two.ogf", "b/shut/y.ogf",
                           "b/shut/deeper/z.ogf", "b/three.ogf", "c/four.ogf"})
    file(name, OgfBuilder().typeCode(2).str());
  fs::create_directory_symlink(root_, root_ / "a" / "loop");
  fs::create_directory_symlink(root_ / "b", root_ / "b-again");
  fs::permissions(root_ / "locked", fs::perms::none);
  fs::permissions(root_ / "b" / "shut", fs::perms::none);
  // Found files and unreadable folders in one sequence.
  const auto steps = [&](const WalkAheadOptions* ahead) {
    std::vector<std::string> seen;
    ScanCallbacks callbacks;
    callbacks.found = [&](const std::string& path) { seen.push_back(path); };
    callbacks.unreadableFolder = [&](const std::string& path) { seen.push_back("! " + path); };
    const auto lister = makeSystemFolderLister();
    if (ahead)
      scanFolderAhead(*lister, root_.string(), callbacks, *ahead);
    else
      scanFolder(*lister, root_.string(), callbacks);
    return seen;
  };
  asUnprivilegedUser([&] {
    const std::vector<std::string> sequential = steps(nullptr);
    // Three of the seven files lie below the shut folders, which leaves 4 + 2 = 6. Without this
    // check, two walks that both found nothing would pass as equal.
    bool same = sequential.size() == 6;  // four files, two folders that cannot be listed
    for (const WalkAheadOptions& options : {WalkAheadOptions{.threads = 1, .listingsAhead = 1},
                                            WalkAheadOptions{.threads = 4, .listingsAhead = 16}})
      same = same && steps(&options) == sequential;
    return same;
  });
}

TEST_F(TreeTest, AFileThatCannotBeReadCountsAsUndefinedWithoutANotice) {
  const std::string locked = file("locked.ogf", OgfBuilder().typeCode(2).str());
  fs::permissions(locked, fs::perms::none);
  asUnprivilegedUser([&] {
    // Listing a folder needs no right to read its files, so the scan still finds the locked one
    // and the failure comes only when the statistics open it.
    const StatisticsLog log = runStatistics(scan().found);
    return log.notices.empty() && log.entries.size() == 6 &&
           log.entries[1].find("нет данных о типе") != std::string::npos &&
           log.entries[5] == "Неопределено 1 ";
  });
}

TEST_F(TreeTest, AFileThatVanishesAfterTheWalkRaisesOneNoticePerBlock) {
  const std::string kept = file("kept.ogf", OgfBuilder().typeCode(6).str());
  const std::string gone = file("sub/gone.ogf", OgfBuilder().typeCode(6).str());
  const std::vector<std::string> found = scan().found;
  ASSERT_EQ(found.size(), 2u);
  // Removed after the scan has returned, so the list still names a file that the opener no longer
  // finds.
  fs::remove(gone);

  const StatisticsLog log = runStatistics(found);
  EXPECT_EQ(log.notices, (std::vector<std::string>{gone, gone}));  // counting and describing
  EXPECT_EQ(log.entries.back(), "Неопределено 1 ");
  // Only the kept file is counted under its type; the vanished one goes to the undefined line
  // after it.
  EXPECT_EQ(log.entries[log.entries.size() - 2], "Обнаруженно 1 освещение ");
}

// The extension matches in any mix of cases here, and %1 stands both in paths and in a model's
// text, where it must come out literally and not be filled in as a placeholder.
TEST_F(TreeTest, NamesWithBlanksPercentOneAndNonAsciiLettersAreFoundAndShownAsTheyAre) {
  const std::vector<std::string> names = {"with blank.ogf", "%1.ogf", "Привет.OGF",
                                          "naïve dir/модель %1.Ogf"};
  for (const auto& name : names) file(name, OgfBuilder::model("a b", "%1").str());
  std::vector<std::string> found = scan().found;
  // The listing order is not part of this test, so both lists are sorted before they are compared.
  std::sort(found.begin(), found.end());
  std::vector<std::string> expected;
  for (const auto& name : names) expected.push_back((root_ / name).string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);

  const StatisticsLog log = runStatistics(found);
  // One entry precedes the descriptions, so the file at found[0] is described in entries[1], and
  // the sorted order carries over to the log.
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_EQ(log.entries[1 + i],
              "Файл \r\n[ " + found[i] + " ]  \r\nсодержит МОДЕЛЬ\r\n<a b>\r\n<%1>\r\n");
}

}  // namespace
}  // namespace grimlode

#endif  // _WIN32
