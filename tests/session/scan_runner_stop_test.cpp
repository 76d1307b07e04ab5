// The window thread never waits for the scan's worker: a new scan, Esc and a close return while
// the worker waits in a file call that has not returned (a listing or an open held at a gate),
// and the run they left ends on its own once the call returns, its output dropped. A worker
// whose walk or run fails ends its run with the failed line in the log, and the runner goes on
// serving new scans.
#include <ostream>

#include "tests/session/scan_runner_fixture.h"

namespace grimlode::testing {
namespace {

// Runs the window thread's calls on a thread of their own: they must return while the worker
// waits at the gate. When they do not, the gate is opened so that the test can end.
void expectReturnsWhileTheWorkerWaits(Gate& gate, const std::function<void()>& calls) {
  std::mutex mutex;
  std::condition_variable changed;
  bool returned = false;
  std::thread caller([&] {
    calls();
    const std::lock_guard lock(mutex);
    returned = true;
    changed.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, kDeadline, [&] { return returned; })) {
      ADD_FAILURE() << "the window thread waits for the worker's file call";
      gate.open();
    }
  }
  caller.join();
}

constexpr int kFiles = 20;

struct StuckCall {
  const char* name;
  bool inTheListing;  // else in the open of a file of the run
  int handledAtEsc;   // the files an Esc at the gate lets the run finish
};
void PrintTo(const StuckCall& call, std::ostream* out) { *out << call.name; }

class StuckFileCallTest : public ScanRunnerTest, public ::testing::WithParamInterface<StuckCall> {
 protected:
  void SetUp() override {
    ScanRunnerTest::SetUp();
    makeTree(kFiles);
    if (GetParam().inTheListing) {
      folders.gateEntry = "a3.ogf";
    } else {
      files.gatePath = rowPath(kFiles, 12);
    }
  }
  Gate& gate() { return GetParam().inTheListing ? folders.gate : files.gate; }
  // Starts a scan and returns once its worker waits at the gate.
  void startAndWaitAtTheGate(bool fullLog) {
    runner.start("r", fullLog);
    ASSERT_TRUE(gate().waitUntilReached());
  }
};

TEST_P(StuckFileCallTest, NewScanStartsAtOnceAndShowsOnlyItsOwnOutputOnceTheCallReturns) {
  startAndWaitAtTheGate(false);
  expectReturnsWhileTheWorkerWaits(gate(), [&] { runner.start("r", true); });
  EXPECT_TRUE(runner.active());
  EXPECT_FALSE(runner.waitForWorkers(5ms)) << "the first worker still waits in its call";
  gate().open();
  expectSameShown(showUntilEnd(), synchronous("r", true));
  EXPECT_TRUE(runner.waitForWorkers(kDeadline));
}

// Esc: the run stops before its next entry or file; the one in the call is finished first.
TEST_P(StuckFileCallTest, EscStopsTheRunOnceTheCallReturns) {
  startAndWaitAtTheGate(true);
  expectReturnsWhileTheWorkerWaits(gate(), [&] { runner.stop(ScanRunner::Stop::Report); });
  EXPECT_TRUE(runner.active()) << "the stopped line and the report are still to come";
  gate().open();
  const Shown shown = showUntilEnd();

  const int handled = GetParam().handledAtEsc;
  const int listed = GetParam().inTheListing ? 3 : kFiles;
  ASSERT_EQ(shown.rows.size(), static_cast<std::size_t>(listed));
  SynchronousScan sync(files);
  StatisticsRun run{sync.statistics, sync.description, [] { return true; },
                    [&](const std::string& entry) { sync.add(entry); }};
  run.begin(static_cast<std::size_t>(listed));
  run.handleFiles({shown.rows.begin(), shown.rows.begin() + handled});
  sync.add(stoppedLine(static_cast<std::size_t>(handled), static_cast<std::size_t>(listed)));
  run.report();
  EXPECT_TRUE(shown.log == sync.shown.log) << shown.log;
}

// Closing: nothing more comes out; the worker ends on its own once the call returns, without
// reading the files after it.
TEST_P(StuckFileCallTest, CloseLeavesTheWorkerToEndOnItsOwn) {
  startAndWaitAtTheGate(false);
  expectReturnsWhileTheWorkerWaits(gate(), [&] { runner.stop(ScanRunner::Stop::Silent); });
  EXPECT_FALSE(runner.active());
  EXPECT_FALSE(runner.waitForWorkers(5ms));
  const int opensAtTheGate = files.opens();
  gate().open();
  ASSERT_TRUE(runner.waitForWorkers(kDeadline));
  EXPECT_LE(files.opens(), opensAtTheGate + 1) << "only the open that was waiting";
  const ScanRunner::Portion after = runner.take(1 << 20);
  EXPECT_TRUE(after.log.empty() && after.found.empty() && !after.notice && !after.ended);
}

// New scans clicked in quick succession while a worker is held: each worker waits for the one
// before it, so the blocks serve one run at a time (ThreadSanitizer sees it in the stress runs),
// and only the last scan shows.
TEST_P(StuckFileCallTest, ScansStartedInQuickSuccessionRunOneAfterTheOther) {
  startAndWaitAtTheGate(false);
  expectReturnsWhileTheWorkerWaits(gate(), [&] {
    for (int i = 0; i < 4; ++i) runner.start("r", i % 2 == 0);
  });
  gate().open();
  expectSameShown(showUntilEnd(), synchronous("r", false));
  EXPECT_TRUE(runner.waitForWorkers(kDeadline));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StuckFileCallTest,
    ::testing::Values(StuckCall{"InTheWalksListing", true, 0},
                      // The file at the gate is counted and described before the stop.
                      StuckCall{"InTheRunsOpen", false, 13}),
    [](const ::testing::TestParamInfo<StuckCall>& call) { return std::string(call.param.name); });

// A walk or a run that fails ends with the failed line after what came before it; the worker's
// thread ends normally, and the next scans run as any other.
TEST_F(ScanRunnerTest, FailureEndsTheRunWithTheFailedLineAndTheNextScanRuns) {
  makeTree(kFiles);
  struct Case {
    const char* name;
    std::string throwingFolder;
    std::string failingPath;
    std::size_t rows;     // found before the failure
    std::size_t handled;  // files counted before it; none when the walk failed
    std::string failedLine;
  };
  const Case cases[] = {
      {"a listing that throws", "r\\sub\\", "", kFiles / 2, 0,
       "Сканирование прервано из-за ошибки: the folder lister failed\r\n"},
      {"an open that runs out of memory", "", rowPath(kFiles, 5), kFiles, 5,
       "Сканирование прервано: не хватило памяти\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folders.throwingFolder = c.throwingFolder;
    files.failingPath = c.failingPath;
    runner.start("r", true);
    const Shown shown = showUntilEnd();
    folders.throwingFolder.clear();
    files.failingPath.clear();
    ASSERT_TRUE(runner.waitForWorkers(kDeadline));

    const Shown whole = synchronous("r", true);
    ASSERT_EQ(shown.rows.size(), c.rows);
    EXPECT_TRUE(std::equal(shown.rows.begin(), shown.rows.end(), whole.rows.begin()));
    SynchronousScan sync(files);
    if (c.handled > 0) {
      StatisticsRun run{sync.statistics, sync.description, [] { return true; },
                        [&](const std::string& entry) { sync.add(entry); }};
      run.begin(kFiles);
      run.handleFiles({whole.rows.begin(), whole.rows.begin() + c.handled});
    }
    EXPECT_TRUE(shown.log == sync.shown.log + c.failedLine) << shown.log;
  }
  runner.start("r", true);
  expectSameShown(showUntilEnd(), synchronous("r", true));
}

}  // namespace
}  // namespace grimlode::testing
