// The scan with its folders listed ahead, as the window program runs it: what the window thread
// takes is what the synchronous walk and statistics run give, in the same order (a notice after
// exactly the log before it), also when a scan starts again while folders are listed ahead, or
// is stopped during the walk or at a notice; the walk's progress counts the folders the listing
// threads list.
#include "core/one_file_cache.h"
#include "tests/session/scan_runner_fixture.h"

namespace grimlode::testing {
namespace {

class ScanWalkAheadTest : public ScanRunnerTest {
 protected:
  // The program's chain: the blocks open through a one-file cache.
  OneFileCache cache{files};
  NoticesOfTheRunner aheadNotices;
  TClassMultiElementEx_8B4FC04 aheadStatistics{cache, aheadNotices};
  TClassMultiElementEx_8B5C560 aheadDescription{cache, aheadNotices};
  ScanRunner ahead{folders,
                   aheadStatistics,
                   aheadDescription,
                   [this] { cache.endStep(); },
                   [this] { return wake(); },
                   {.handOverInterval = std::chrono::milliseconds(2), .listingThreads = 2}};

  void SetUp() override {
    ScanRunnerTest::SetUp();
    aheadNotices.to = &ahead;
    aheadStatistics.onEvent1 = [this](const std::string& line) { ahead.addLogEntry(line); };
    aheadDescription.onEvent1 = [this](const std::string& text) { ahead.addLogEntry(text); };
  }
};

TEST_F(ScanWalkAheadTest, ShowsWhatTheSynchronousScanGivesInTheSameOrder) {
  makeTree(3000, {7, 1500, 2999});
  for (const bool fullLog : {false, true}) {
    SCOPED_TRACE(fullLog ? "full log" : "plain");
    const Shown expected = synchronous("r", fullLog);
    ASSERT_EQ(expected.logAtNotice.size(), fullLog ? 6u : 3u);
    const int opensBefore = files.opens();
    ahead.start("r", fullLog);
    expectSameShown(showUntilEnd(ahead, 4096), expected);
    // One open per file that is there; a missing one is tried once.
    EXPECT_EQ(files.opens() - opensBefore, 3000);
  }
}

TEST_F(ScanWalkAheadTest, StartingAgainWhileFoldersAreListedAheadGivesExactlyTheNewScan) {
  expectStartingAgainGivesExactlyTheNewScan(ahead);
}

TEST_F(ScanWalkAheadTest, EscAtANoticeStopsBeforeTheNextFile) {
  expectEscAtANoticeStopsBeforeTheNextFile(ahead);
}

// Many folders, few files: the listing threads run ahead of the walk.
TEST_F(ScanWalkAheadTest, ManyFoldersListedAheadGiveTheWalksOrderAndItsProgress) {
  for (int d = 0; d < 300; ++d) {
    const std::string name = "d" + std::to_string(d);
    const std::string folder = "r\\" + name + "\\";
    folders.folders["r\\"].push_back({name, true, false});
    folders.folders[folder].push_back({"notes.txt", false, false});
    if (d % 7 == 0) {
      folders.folders[folder].push_back({"m.ogf", false, false});
      files.files.add(folder + "m.ogf", OgfBuilder::model("m" + name, "t").str());
    }
  }
  ScanRunner eager{folders,
                   aheadStatistics,
                   aheadDescription,
                   [this] { cache.endStep(); },
                   [this] { return wake(); },
                   {.handOverInterval = 0ms, .progressInterval = 0ms, .listingThreads = 2}};
  aheadNotices.to = &eager;
  aheadStatistics.onEvent1 = [&](const std::string& line) { eager.addLogEntry(line); };
  aheadDescription.onEvent1 = [&](const std::string& text) { eager.addLogEntry(text); };
  const Shown expected = synchronous("r", true);
  eager.start("r", true);
  const Shown shown = showUntilEnd(eager, 1000);
  expectSameShown(shown, expected);
  // The walk's progress never goes back, and reaches every folder.
  ASSERT_FALSE(shown.progress.empty());
  std::size_t foldersSeen = 0, found = 0;
  for (const ScanProgress& progress : shown.progress) {
    if (!progress.walking) continue;
    EXPECT_GE(progress.folders, foldersSeen);
    EXPECT_GE(progress.found, found);
    foldersSeen = progress.folders;
    found = progress.found;
  }
  EXPECT_EQ(shown.lastCounts.folders, 301u);
}

// Esc during the walk, while folders are listed ahead: no file is found after it, and the log
// has the total so far and a report of zeros.
TEST_F(ScanWalkAheadTest, EscDuringTheWalkFindsNoFileAfterIt) {
  for (int d = 0; d < 50; ++d) {
    const std::string name = "d" + std::to_string(d);
    folders.folders["r\\"].push_back({name, true, false});
    folders.folders["r\\" + name + "\\"].push_back({"a.ogf", false, false});
  }
  folders.gateEntry = "d20";
  ahead.start("r", false);
  ASSERT_TRUE(folders.gate.waitUntilReached());
  ahead.stop(ScanRunner::Stop::Report);
  folders.gate.open();
  const Shown shown = showUntilEnd(ahead);
  EXPECT_LE(shown.rows.size(), 20u);
  EXPECT_TRUE(shown.log == totalLine(shown.rows.size()) + "\r\n" +
                               stoppedLine(0, shown.rows.size()) + "\r\n" +
                               "Обнаруженно 0 моделей\r\nОбнаруженно 0 контейнеров \r\n"
                               "Обнаруженно 0 освещение \r\nНеопределено 0 \r\n")
      << shown.log;
}

}  // namespace
}  // namespace grimlode::testing
