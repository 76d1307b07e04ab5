// The scan with its files read ahead, as the window program runs it (folders listed ahead too):
// what the window thread takes is what the synchronous walk and statistics run give, in the
// same order (a notice after exactly the log before it), also when a file is removed or comes
// into being after it was read ahead and before its turn, when a scan starts again while files
// are being read ahead, or is stopped at a notice.
#include "session/scan_reads.h"

#include "core/one_file_cache.h"
#include "tests/session/scan_runner_fixture.h"

namespace grimlode::testing {
namespace {

class ScanReadsTest : public ScanRunnerTest {
 protected:
  // The program's chain: the blocks open through a one-file cache over the read-ahead.
  ScanReads reads{files, [this](const std::string& path) { return files.namesAFile(path); }};
  OneFileCache cache{reads};
  NoticesOfTheRunner aheadNotices;
  TClassMultiElementEx_8B4FC04 aheadStatistics{cache, aheadNotices};
  TClassMultiElementEx_8B5C560 aheadDescription{cache, aheadNotices};
  ScanRunner ahead{folders,
                   aheadStatistics,
                   aheadDescription,
                   [this] { cache.endStep(); },
                   [this] { return wake(); },
                   {.handOverInterval = std::chrono::milliseconds(2),
                    .listingThreads = 2,
                    .readsAhead = &reads}};

  void SetUp() override {
    ScanRunnerTest::SetUp();
    aheadNotices.to = &ahead;
    aheadStatistics.onEvent1 = [this](const std::string& line) { ahead.addLogEntry(line); };
    aheadDescription.onEvent1 = [this](const std::string& text) { ahead.addLogEntry(text); };
  }
};

TEST_F(ScanReadsTest, ShowsWhatTheSynchronousScanGivesInTheSameOrder) {
  // More files than the read-ahead's window, some missing.
  makeTree(3000, {7, 1500, 2999});
  for (const bool fullLog : {false, true}) {
    SCOPED_TRACE(fullLog ? "full log" : "plain");
    const Shown expected = synchronous("r", fullLog);
    ASSERT_EQ(expected.logAtNotice.size(), fullLog ? 6u : 3u);
    const int opensBefore = files.opens();
    ahead.start("r", fullLog);
    expectSameShown(showUntilEnd(ahead, 4096), expected);
    // One open per file that is there; a missing one is tried again at its turn.
    EXPECT_EQ(files.opens() - opensBefore, 3000 + 3);
  }
}

// While the run waits at the notice of file 5, every later file is read ahead; then file 100
// is removed and file 200, missing when it was read ahead, comes into being. The run raises the
// notice for file 100 at its turn and counts file 200, as a run that read each file at its turn.
TEST_F(ScanReadsTest, FilesRemovedOrMadeAfterTheirReadAheadAreTakenAsTheyAreAtTheirTurn) {
  constexpr int kFiles = 300;
  makeTree(kFiles, {5, 200});
  ahead.start("r", true);
  std::vector<std::string> logAtNotice;
  std::string log;
  std::vector<std::string> rows;
  bool ended = false;
  while (!ended) {
    ScanRunner::Portion portion = ahead.take(1 << 20);
    rows.insert(rows.end(), portion.found.begin(), portion.found.end());
    log += portion.log;
    if (portion.notice) {
      logAtNotice.push_back(log);
      if (logAtNotice.size() == 1) {
        // Every file read ahead once, and the missing file 5 tried again at its turn.
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (files.opens() < kFiles + 1 && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(1ms);
        ASSERT_EQ(files.opens(), kFiles + 1) << "the files were not all read ahead";
        files.remove(rowPath(kFiles, 100));
        files.add(rowPath(kFiles, 200), OgfBuilder::model("m200", "t").str());
      }
      ahead.noticeClosed(portion.notice->ticket);
    }
    ended = portion.ended;
    if (!ended && !portion.notice && !portion.moreLog && portion.found.empty() &&
        portion.log.empty() && !portion.progress) {
      ASSERT_TRUE(waitForWake());
    }
  }
  // Files 100 and 200 opened again, at their turn: 200 now there, 100 looked at only.
  EXPECT_EQ(files.opens(), kFiles + 2);
  const Shown expected = synchronous("r", true);
  EXPECT_EQ(rows, expected.rows);
  EXPECT_TRUE(log == expected.log) << "log:\n" << log << "\nexpected:\n" << expected.log;
  EXPECT_EQ(logAtNotice, expected.logAtNotice);
  ASSERT_EQ(logAtNotice.size(), 4u) << "counting and describing files 5 and 100";
}

TEST_F(ScanReadsTest, StartingAgainWhileFilesAreReadAheadGivesExactlyTheNewScan) {
  expectStartingAgainGivesExactlyTheNewScan(ahead);
}

TEST_F(ScanReadsTest, EscAtANoticeStopsBeforeTheNextFile) {
  expectEscAtANoticeStopsBeforeTheNextFile(ahead);
}

}  // namespace
}  // namespace grimlode::testing
