// The scan on its worker thread: what the window thread takes from it is what the synchronous
// walk and statistics run give, in the same order (a notice after exactly the log before it);
// stopping, restarting and closing at any moment; the backlog it lets wait; its progress. The
// test thread plays the window thread.
#include "tests/session/scan_runner_fixture.h"

namespace grimlode::testing {
namespace {

TEST_F(ScanRunnerTest, ShowsWhatTheSynchronousScanGivesInTheSameOrder) {
  makeTree(40, {7, 30});
  struct Case {
    const char* name;
    bool fullLog;
    std::size_t portionBytes;  // small portions cut the log after many line ends
  };
  for (const Case& c : {Case{"plain", false, 1 << 20}, Case{"full log", true, 1 << 20},
                        Case{"full log in small portions", true, 100},
                        Case{"portions shorter than a line", true, 1}}) {
    SCOPED_TRACE(c.name);
    const Shown expected = synchronous("r", c.fullLog);
    ASSERT_EQ(expected.logAtNotice.size(), c.fullLog ? 4u : 2u);
    runner.start("r", c.fullLog);
    const Shown shown = showUntilEnd(c.portionBytes);
    expectSameShown(shown, expected);
    // What estimates of the whole log are made from: at the end, all files and all the log.
    EXPECT_EQ(shown.lastCounts.handled, 40u);
    EXPECT_EQ(shown.lastCounts.found, 40u);
    EXPECT_EQ(shown.lastLogSoFar, shown.log.size());
  }
}

TEST_F(ScanRunnerTest, EmptyFolderTextEndsWithNothingAndAMissingFolderWithFiveLines) {
  runner.start("", true);
  expectSameShown(showUntilEnd(), Shown{});
  runner.start("nowhere", true);
  expectSameShown(showUntilEnd(), synchronous("nowhere", true));
}

// What waits for the window thread, found paths and log text, is bounded: whenever it is full
// the worker waits for room, and goes on once the window thread has taken it. The test thread
// takes nothing while the worker runs: each time the worker waits, it takes everything, which
// must be the bound and at most one entry's or one file's output more.
TEST_F(ScanRunnerTest, WorkerWaitsForRoomWhileFoundPathsOrLogTextFillTheBacklog) {
  makeTree(60);
  constexpr std::size_t kBound = 400;
  constexpr std::size_t kOneStep = 200;  // a description, or a few found paths
  ScanRunner& limited = runnerWith({.handOverInterval = 0ms, .backlogBytes = kBound});
  limited.start("r", true);
  Shown shown;
  int waitsInTheWalk = 0;
  int waitsInTheRun = 0;
  while (!shown.ended) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    bool waiting = false;
    while (!(waiting = limited.waitingForRoom()) && !limited.waitForWorkers(1ms)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the worker neither waits for room nor ends";
    }
    const ScanRunner::Portion portion = limited.take(std::size_t{1} << 30);
    std::size_t bytes = portion.log.size();
    for (const std::string& path : portion.found) bytes += path.size();
    if (waiting) {
      EXPECT_GT(bytes, kBound) << "waits with room left";
      EXPECT_LE(bytes, kBound + kOneStep) << "went on with the backlog full";
      ++(portion.log.empty() ? waitsInTheWalk : waitsInTheRun);
    } else {
      EXPECT_TRUE(portion.ended) << "the worker ended; everything is taken at once";
      EXPECT_LE(bytes, kBound + kOneStep + 200) << "the last file and the report lines";
    }
    shown.rows.insert(shown.rows.end(), portion.found.begin(), portion.found.end());
    shown.log += portion.log;
    shown.ended = portion.ended;
  }
  EXPECT_GT(waitsInTheWalk, 0) << "found paths alone fill the backlog";
  EXPECT_GT(waitsInTheRun, 0);
  expectSameShown(shown, synchronous("r", true));
}

// The notice of the file at index `at` is the moment the test acts, the worker waiting.
class StopAtNoticeTest : public ScanRunnerTest {
 protected:
  static constexpr int kFiles = 40;
  static constexpr int kMissing = 10;
  void SetUp() override {
    ScanRunnerTest::SetUp();
    makeTree(kFiles, {kMissing, kMissing + 5});
  }
  static std::string row(int i) { return rowPath(kFiles, i); }
  // The log of a scan of every row stopped after the first `handled` files.
  std::string stoppedLog(const std::vector<std::string>& rows, int handled, bool fullLog) {
    SynchronousScan sync(files);
    StatisticsRun run{sync.statistics, sync.description, [&] { return fullLog; },
                      [&](const std::string& entry) { sync.add(entry); }};
    run.begin(rows.size());
    run.handleFiles({rows.begin(), rows.begin() + handled});
    sync.add(stoppedLine(static_cast<std::size_t>(handled), rows.size()));
    run.report();
    return sync.shown.log;
  }
};

// Esc while a notice's box is open: the file of the notice is finished (counted; described when
// the full log asks for it, with no further box), then the stopped line and the report of the
// files counted so far.
TEST_F(StopAtNoticeTest, EscStopsBeforeTheNextFileWithTheStoppedLineAndTheReportSoFar) {
  for (const bool fullLog : {false, true}) {
    SCOPED_TRACE(fullLog ? "full log" : "plain");
    runner.start("r", fullLog);
    int notices = 0;
    const Shown shown = showUntilEnd(1 << 20, [&](const ScanRunner::Notice& notice) {
      ++notices;
      runner.stop(ScanRunner::Stop::Report);
      runner.noticeClosed(notice.ticket);
    });
    EXPECT_EQ(notices, 1);
    ASSERT_EQ(shown.rows.size(), static_cast<std::size_t>(kFiles));

    // The same files through the synchronous run, the list cut after the missing one.
    ASSERT_EQ(shown.rows[kMissing], row(kMissing));
    EXPECT_TRUE(shown.log == stoppedLog(shown.rows, kMissing + 1, fullLog)) << shown.log;
    EXPECT_NE(shown.log.find("обработано 11 из 40 файлов\r\nОбнаруженно "), std::string::npos);
  }
}

// Esc while a notice waits behind log text the window thread has not taken yet: its box never
// opens, and the run stops as at an open box.
TEST_F(StopAtNoticeTest, EscBeforeANoticeIsTakenOpensNoBox) {
  // No hand-over but the notice's own; its first wake is lost, so the second, which comes once
  // the notice waits, is the first the test sees.
  settings.handOverInterval = std::chrono::hours(1);
  ScanRunner& scan = runnerWith(settings);
  failingWakes = 1;
  scan.start("r", true);
  ASSERT_TRUE(waitForWake());
  scan.stop(ScanRunner::Stop::Report);
  int notices = 0;
  const Shown shown = showUntilEnd(scan, 1 << 20, [&](const ScanRunner::Notice& notice) {
    ++notices;
    scan.noticeClosed(notice.ticket);
  });
  EXPECT_EQ(notices, 0);
  ASSERT_EQ(shown.rows.size(), static_cast<std::size_t>(kFiles));
  EXPECT_TRUE(shown.log == stoppedLog(shown.rows, kMissing + 1, true)) << shown.log;
}

// Closing while a notice's box is open: nothing more comes out, no further notice, and the
// worker ends without reading the remaining files.
TEST_F(StopAtNoticeTest, SilentStopAtANoticeEndsTheWorkerWithNoFurtherOutput) {
  runner.start("r", true);
  Shown shown;
  bool stopped = false;
  while (!stopped) {
    ScanRunner::Portion portion = runner.take(1 << 20);
    shown.log += portion.log;
    if (portion.notice) {
      runner.stop(ScanRunner::Stop::Silent);
      runner.noticeClosed(portion.notice->ticket);
      stopped = true;
    } else if (!portion.moreLog) {
      ASSERT_TRUE(waitForWake());
    }
  }
  EXPECT_FALSE(runner.active());
  ASSERT_TRUE(runner.waitForWorkers(kDeadline));
  const int opensAtEnd = files.opens();
  EXPECT_LT(opensAtEnd, kFiles) << "the remaining files are not read";
  const ScanRunner::Portion after = runner.take(1 << 20);
  EXPECT_TRUE(after.log.empty() && after.found.empty() && !after.notice && !after.ended);
}

// Ticking the full log while a notice's box is open counts from the next reading of the box:
// the file of the notice is described already.
TEST_F(StopAtNoticeTest, FullLogTickedAtANoticeDescribesFromThatFileOn) {
  runner.start("r", false);
  bool ticked = false;
  const Shown shown = showUntilEnd(1 << 20, [&](const ScanRunner::Notice& notice) {
    if (!ticked) runner.setFullLog(true);
    ticked = true;
    runner.noticeClosed(notice.ticket);
  });
  const auto describedAt = [&](int i) {
    return shown.log.find("[ " + row(i) + " ]") != std::string::npos;
  };
  EXPECT_FALSE(describedAt(kMissing - 1));
  EXPECT_TRUE(describedAt(kMissing));
  EXPECT_TRUE(describedAt(kFiles - 1));
  // Two notices for the first missing file (both blocks open it), two for the second.
  EXPECT_EQ(shown.logAtNotice.size(), 4u);
}

// Esc during the walk: the walk stops before its next entry; the log holds the total of the
// files found so far, the stopped line with none handled and a report of zeros.
TEST_F(ScanRunnerTest, EscDuringTheWalkWritesTheTotalSoFarAndAReportOfZeros) {
  makeTree(20);
  folders.gateEntry = "a6.ogf";
  runner.start("r", true);
  ASSERT_TRUE(folders.gate.waitUntilReached());
  runner.stop(ScanRunner::Stop::Report);
  folders.gate.open();
  const Shown shown = showUntilEnd();
  ASSERT_EQ(shown.rows.size(), 6u);
  EXPECT_EQ(shown.rows.back(), "r\\a5.ogf");
  EXPECT_EQ(shown.log, totalLine(6) + "\r\n" + stoppedLine(0, 6) +
                           "\r\nОбнаруженно 0 моделей\r\nОбнаруженно 0 контейнеров \r\n"
                           "Обнаруженно 0 освещение \r\nНеопределено 0 \r\n");
}

// Starting again at any moment of a scan (a second click) leaves only the new scan's output.
TEST_F(ScanRunnerTest, StartingAgainAtAnyMomentGivesExactlyTheNewScan) {
  makeTree(60, {50});
  const Shown expected = synchronous("r", true);
  for (int round = 0; round < 5; ++round) {
    runner.start("r", round % 2 == 0);
    // Some of the first scan taken, or none, then a new one.
    for (int taken = 0; taken < round % 4; ++taken) {
      const ScanRunner::Portion portion = runner.take(200);
      if (portion.notice) break;  // its box stays open above the new scan, as in the program
    }
    if (round % 3 == 0) std::this_thread::sleep_for(1ms * (round % 5));
    runner.start("r", true);
    expectSameShown(showUntilEnd(300), expected);
  }
}

// Progress comes while the scan goes: first the walk's counts of folders and files, then handled
// of found.
TEST_F(ScanRunnerTest, ProgressFollowsTheWalkThenTheRun) {
  makeTree(100);
  ScanRunner& eager = runnerWith({.handOverInterval = 0ms, .progressInterval = 0ms});
  eager.start("r", true);
  const std::vector<ScanProgress> seen = showUntilEnd(eager).progress;
  ASSERT_FALSE(seen.empty());
  bool sawRun = false;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const ScanProgress& p = seen[i];
    EXPECT_GE(p.folders, 1u);
    EXPECT_LE(p.folders, 2u) << "r\\ and r\\sub\\";
    if (p.walking) {
      EXPECT_FALSE(sawRun) << "the walk after the run";
      EXPECT_EQ(p.handled, 0u);
    } else {
      sawRun = true;
      EXPECT_EQ(p.found, 100u);
      EXPECT_LE(p.handled, p.found);
    }
    if (i > 0) {
      EXPECT_GE(p.folders, seen[i - 1].folders);
      EXPECT_GE(p.found + p.handled, seen[i - 1].found + seen[i - 1].handled);
    }
  }
  EXPECT_TRUE(sawRun);
}

// A big tree with few OGF files: the walk's progress moves with every folder listed, not only
// with the files found. The walk waits at the gate before r\\d20\\.
TEST_F(ScanRunnerTest, WalkProgressCountsTheFoldersListedWhereNoFileIsFound) {
  for (int d = 0; d < 40; ++d) {
    const std::string name = "d" + std::to_string(d);
    folders.folders["r\\"].push_back({name, true, false});
    folders.folders["r\\" + name + "\\"].push_back({"notes.txt", false, false});
  }
  folders.gateEntry = "d20";
  ScanRunner& eager = runnerWith({.handOverInterval = 0ms, .progressInterval = 0ms});
  eager.start("r", false);
  ASSERT_TRUE(folders.gate.waitUntilReached());
  const std::optional<ScanProgress> atTheGate = eager.take(1 << 20).progress;
  folders.gate.open();
  ASSERT_TRUE(atTheGate.has_value());
  EXPECT_EQ(*atTheGate, (ScanProgress{.walking = true, .folders = 21, .found = 0, .handled = 0}))
      << "r\\ and r\\d0\\ to r\\d19\\ listed";
  EXPECT_EQ(showUntilEnd(eager).log, totalLine(0) + "\r\n" +
                                         "Обнаруженно 0 моделей\r\nОбнаруженно 0 контейнеров \r\n"
                                         "Обнаруженно 0 освещение \r\nНеопределено 0 \r\n");
}

// A wake that cannot be delivered (a post to a full message queue, or one for which memory ran
// out) is sent again at the next hand-over: the window thread, which takes only when woken, is
// not left waiting for good, and the scan goes on. The walk waits at the gate while the test
// takes what came before it.
TEST_F(ScanRunnerTest, WakeThatFailsIsSentAgainAtTheNextHandOver) {
  expectWakeSentAgainAfterOneThat(/*throws=*/false);
}

TEST_F(ScanRunnerTest, WakeThatRunsOutOfMemoryIsSentAgainAtTheNextHandOver) {
  expectWakeSentAgainAfterOneThat(/*throws=*/true);
}

}  // namespace
}  // namespace grimlode::testing
