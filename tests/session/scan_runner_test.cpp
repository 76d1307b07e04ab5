// The scan on its worker thread: what the window thread takes from it is what the synchronous
// walk and statistics run give, in the same order (a notice after exactly the log before it);
// stopping, restarting and closing at any moment. The test thread plays the window thread.
#include "session/scan_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "analysis/statistics_run.h"
#include "tests/support/memory_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode {
namespace {

using namespace std::chrono_literals;
using testing::MemoryFiles;
using testing::OgfBuilder;

// Far below the test's CTest limit, so a hang ends as a named failure.
constexpr auto kDeadline = 10s;

// A folder tree in memory ("r\" and its sub-folders); read only while scans run. A listing may
// stop at a gate entry until the test lets it go on.
class MemoryFolders : public FolderLister {
 public:
  std::map<std::string, std::vector<FolderEntry>> folders;
  std::string gateEntry;  // the walk waits before handing out this entry, when set

  void waitAtGate() {
    std::unique_lock lock(mutex_);
    atGate_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return gateOpen_; });
  }
  bool waitUntilAtGate() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [&] { return atGate_; });
  }
  void openGate() {
    const std::lock_guard lock(mutex_);
    gateOpen_ = true;
    changed_.notify_all();
  }

  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    const auto it = folders.find(folder);
    if (it == folders.end()) return nullptr;
    return std::make_unique<Listing>(*this, it->second);
  }
  char separator() const override { return '\\'; }

 private:
  struct Listing : FolderListing {
    Listing(MemoryFolders& owner, const std::vector<FolderEntry>& entries)
        : owner_(owner), entries_(entries) {}
    bool next(FolderEntry& entry) override {
      if (next_ >= entries_.size()) return false;
      if (!owner_.gateEntry.empty() && entries_[next_].name == owner_.gateEntry)
        owner_.waitAtGate();
      entry = entries_[next_++];
      return true;
    }
    MemoryFolders& owner_;
    const std::vector<FolderEntry>& entries_;
    std::size_t next_ = 0;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  bool atGate_ = false;
  bool gateOpen_ = false;
};

// Counting opener over MemoryFiles that the worker and the test may both use.
class SharedFiles : public FileOpener {
 public:
  MemoryFiles files;
  OpenedFile open(const std::string& path) override {
    const std::lock_guard lock(mutex_);
    ++opens_;
    return files.open(path);
  }
  int opens() const {
    const std::lock_guard lock(mutex_);
    return opens_;
  }

 private:
  mutable std::mutex mutex_;
  int opens_ = 0;
};

// What the window thread has shown of one scan.
struct Shown {
  std::vector<std::string> rows;
  std::string log;
  std::vector<std::string> logAtNotice;  // the log as it stood when each notice came
  std::vector<ScanProgress> progress;
  ScanProgress lastCounts;  // the counts and log length the last portion gave
  std::size_t lastLogSoFar = 0;
  bool ended = false;
};

// The synchronous scan: the walk, then the statistics run, notices recorded with the log so far.
struct SynchronousScan : FileNotices {
  explicit SynchronousScan(FileOpener& files)
      : statistics(files, *this), description(files, *this) {
    statistics.onEvent1 = [this](const std::string& line) { add(line); };
    description.onEvent1 = [this](const std::string& text) { add(text); };
  }
  void add(const std::string& entry) { shown.log += entry + "\r\n"; }
  void fileNameNotFound(const std::string& /*path*/) override {
    shown.logAtNotice.push_back(shown.log);
  }
  Shown run(FolderLister& folders, const std::string& folder, bool fullLog) {
    ScanCallbacks callbacks;
    callbacks.found = [&](const std::string& path) { shown.rows.push_back(path); };
    if (scanFolder(folders, folder, callbacks)) {
      StatisticsRun{statistics, description, [&] { return fullLog; },
                    [this](const std::string& entry) { add(entry); }}
          .run(shown.rows.size(), shown.rows);
    }
    shown.ended = true;
    return shown;
  }
  TClassMultiElementEx_8B4FC04 statistics;
  TClassMultiElementEx_8B5C560 description;
  Shown shown;
};

class ScanRunnerTest : public ::testing::Test {
 protected:
  // Files a0.ogf ... in listing order: the first half in r\, each beside a file the walk
  // passes over, then the folder r\sub\ with the second half; every fifth a container, the
  // others models. The files in `missing` are listed but are not there.
  void makeTree(int count, const std::vector<int>& missing = {}) {
    for (int i = 0; i < count; ++i) {
      const bool inSub = i >= count / 2;
      const std::string name = "a" + std::to_string(i) + ".ogf";
      auto& entries = folders.folders[inSub ? "r\\sub\\" : "r\\"];
      entries.push_back({name, false, false});
      entries.push_back({"b" + std::to_string(i) + ".txt", false, false});
      if (i + 1 == count / 2) folders.folders["r\\"].push_back({"sub", true, false});
      if (std::find(missing.begin(), missing.end(), i) != missing.end()) continue;
      files.files.add(rowPath(count, i),
                      i % 5 == 0 ? OgfBuilder::container({"e" + std::to_string(i)}).str()
                                 : OgfBuilder::model("m" + std::to_string(i), "t").str());
    }
  }
  static std::string rowPath(int count, int i) {
    return (i >= count / 2 ? "r\\sub\\a" : "r\\a") + std::to_string(i) + ".ogf";
  }

  Shown synchronous(const std::string& folder, bool fullLog) {
    return SynchronousScan(files).run(folders, folder, fullLog);
  }

  // Wakes from the worker; the test thread waits for them as the window thread would.
  void wake() {
    const std::lock_guard lock(wakeMutex_);
    ++wakes_;
    wakeChanged_.notify_all();
  }
  bool waitForWake() {
    std::unique_lock lock(wakeMutex_);
    const bool woken = wakeChanged_.wait_for(lock, kDeadline, [&] { return wakes_ > 0; });
    wakes_ = 0;
    return woken;
  }

  // Takes portions as the window thread does until the scan has ended; `onNotice` answers a
  // notice (by default its box closes at once).
  Shown showUntilEnd(std::size_t portionBytes = 1 << 20,
                     const std::function<void(const ScanRunner::Notice&)>& onNotice = {}) {
    Shown shown;
    while (!shown.ended) {
      ScanRunner::Portion portion = runner.take(portionBytes);
      const bool any =
          !portion.found.empty() || !portion.log.empty() || portion.notice || portion.progress;
      shown.rows.insert(shown.rows.end(), portion.found.begin(), portion.found.end());
      shown.log += portion.log;
      // The log handed over holds at least what was taken, and never shrinks.
      EXPECT_GE(portion.logSoFar, shown.log.size());
      EXPECT_GE(portion.logSoFar, shown.lastLogSoFar);
      EXPECT_GE(portion.counts.handled, shown.lastCounts.handled);
      shown.lastCounts = portion.counts;
      shown.lastLogSoFar = portion.logSoFar;
      if (portion.progress) shown.progress.push_back(*portion.progress);
      if (portion.notice) {
        shown.logAtNotice.push_back(shown.log);
        if (onNotice) {
          onNotice(*portion.notice);
        } else {
          runner.noticeClosed(portion.notice->ticket);
        }
      }
      shown.ended = portion.ended;
      if (!any && !portion.ended && !portion.moreLog && !waitForWake()) {
        ADD_FAILURE() << "no wake from the scan within the deadline";
        break;
      }
    }
    EXPECT_FALSE(runner.active());
    return shown;
  }

  MemoryFolders folders;
  SharedFiles files;
  // Hand-overs more often than the program's, so that many happen in a small scan.
  ScanRunnerSettings settings{.handOverInterval = std::chrono::milliseconds(2)};
  // The blocks raise their notices through the runner declared after them, as in the program.
  TClassMultiElementEx_8B4FC04 statistics{files, runner};
  TClassMultiElementEx_8B5C560 description{files, runner};
  std::mutex wakeMutex_;
  std::condition_variable wakeChanged_;
  int wakes_ = 0;
  ScanRunner runner{folders, statistics, description, [] {}, [this] { wake(); }, settings};

  void SetUp() override {
    statistics.onEvent1 = [this](const std::string& line) { runner.addLogEntry(line); };
    description.onEvent1 = [this](const std::string& text) { runner.addLogEntry(text); };
  }
};

void expectSameShown(const Shown& got, const Shown& expected) {
  EXPECT_EQ(got.rows, expected.rows);
  EXPECT_TRUE(got.log == expected.log) << "log:\n" << got.log << "\nexpected:\n" << expected.log;
  EXPECT_EQ(got.logAtNotice, expected.logAtNotice);
}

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

// Portions of log text wait for the window thread: the worker stays close to what was taken.
TEST_F(ScanRunnerTest, WorkerWaitsWhileTheLogBacklogIsFull) {
  makeTree(400);
  ScanRunnerSettings small;
  small.logBacklogBytes = 1000;
  small.handOverInterval = 0ms;
  ScanRunner limited{folders, statistics, description, [] {}, [this] { wake(); }, small};
  statistics.onEvent1 = [&](const std::string& line) { limited.addLogEntry(line); };
  description.onEvent1 = [&](const std::string& text) { limited.addLogEntry(text); };
  limited.start("r", true);
  std::this_thread::sleep_for(200ms);
  // A description is some 60 bytes: a full backlog holds a few dozen files at most.
  EXPECT_LT(files.opens(), 100);
  limited.stop(ScanRunner::Stop::Silent);
  limited.join();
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
    const std::vector<std::string> handled(shown.rows.begin(), shown.rows.begin() + kMissing + 1);
    SynchronousScan sync(files);
    StatisticsRun run{sync.statistics, sync.description, [&] { return fullLog; },
                      [&](const std::string& entry) { sync.add(entry); }};
    run.begin(kFiles);
    run.handleFiles(handled);
    sync.add(stoppedLine(kMissing + 1, kFiles));
    run.report();
    EXPECT_TRUE(shown.log == sync.shown.log) << shown.log;
    EXPECT_NE(shown.log.find("обработано 11 из 40 файлов\r\nОбнаруженно "), std::string::npos);
  }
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
  runner.join();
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
  ASSERT_TRUE(folders.waitUntilAtGate());
  runner.stop(ScanRunner::Stop::Report);
  folders.openGate();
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

// Progress comes while the scan goes: first the walk's count, then handled of found.
TEST_F(ScanRunnerTest, ProgressFollowsTheWalkThenTheRun) {
  makeTree(100);
  ScanRunnerSettings often;
  often.progressInterval = 0ms;
  often.handOverInterval = 0ms;
  ScanRunner eager{folders, statistics, description, [] {}, [this] { wake(); }, often};
  statistics.onEvent1 = [&](const std::string& line) { eager.addLogEntry(line); };
  description.onEvent1 = [&](const std::string& text) { eager.addLogEntry(text); };
  eager.start("r", true);
  std::vector<ScanProgress> seen;
  for (bool ended = false; !ended;) {
    ScanRunner::Portion portion = eager.take(1 << 20);
    if (portion.progress) seen.push_back(*portion.progress);
    ended = portion.ended;
    if (!ended && !portion.moreLog) {
      ASSERT_TRUE(waitForWake());
    }
  }
  ASSERT_FALSE(seen.empty());
  bool sawRun = false;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const ScanProgress& p = seen[i];
    if (p.walking) {
      EXPECT_FALSE(sawRun) << "the walk after the run";
      EXPECT_EQ(p.handled, 0u);
    } else {
      sawRun = true;
      EXPECT_EQ(p.found, 100u);
      EXPECT_LE(p.handled, p.found);
    }
    if (i > 0) {
      EXPECT_GE(p.found + p.handled, seen[i - 1].found + seen[i - 1].handled);
    }
  }
  EXPECT_TRUE(sawRun);
}

}  // namespace
}  // namespace grimlode
