// What the scan runner's tests share: a folder tree and files in memory whose listing or open
// can be held at a gate (a file call that does not return until the test lets it), the
// synchronous scan that the runner's output must equal, and a test thread that plays the window
// thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "analysis/statistics_run.h"
#include "session/scan_runner.h"
#include "tests/support/gate.h"
#include "tests/support/memory_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::testing {

using namespace std::chrono_literals;

// A folder tree in memory ("r\" and its sub-folders); read only while scans run. A listing may
// stop at a gate entry until the test lets it go on, and a listing may throw.
class MemoryFolders : public FolderLister {
 public:
  std::map<std::string, std::vector<FolderEntry>> folders;
  std::string gateEntry;  // the walk waits before handing out this entry, when set
  Gate gate;
  std::string throwingFolder;  // opening it throws, when set
  // Called (on the worker) before every entry is handed out.
  std::function<void()> beforeEntry;

  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    if (!throwingFolder.empty() && folder == throwingFolder)
      throw std::runtime_error("the folder lister failed");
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
      if (owner_.beforeEntry) owner_.beforeEntry();
      if (!owner_.gateEntry.empty() && entries_[next_].name == owner_.gateEntry) owner_.gate.pass();
      entry = entries_[next_++];
      return true;
    }
    MemoryFolders& owner_;
    const std::vector<FolderEntry>& entries_;
    std::size_t next_ = 0;
  };
};

// Counting opener over MemoryFiles that the worker and the test may both use. The open of
// gatePath waits at the gate; the open of failingPath throws std::bad_alloc.
class SharedFiles : public FileOpener {
 public:
  MemoryFiles files;
  std::string gatePath;
  Gate gate;
  std::string failingPath;
  // Called (on the worker) before every open.
  std::function<void()> beforeOpen;

  OpenedFile open(const std::string& path) override {
    if (beforeOpen) beforeOpen();
    if (!gatePath.empty() && path == gatePath) gate.pass();
    if (!failingPath.empty() && path == failingPath) throw std::bad_alloc();
    const std::lock_guard lock(mutex_);
    ++opens_;
    return files.open(path);
  }
  int opens() const {
    const std::lock_guard lock(mutex_);
    return opens_;
  }
  // Whether path names a file now; files may be added and removed while a scan reads them.
  bool namesAFile(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    return files.holds(path);
  }
  void add(const std::string& path, std::string bytes) {
    const std::lock_guard lock(mutex_);
    files.add(path, std::move(bytes));
  }
  void remove(const std::string& path) {
    const std::lock_guard lock(mutex_);
    files.remove(path);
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

inline void expectSameShown(const Shown& got, const Shown& expected) {
  EXPECT_EQ(got.rows, expected.rows);
  EXPECT_TRUE(got.log == expected.log) << "log:\n" << got.log << "\nexpected:\n" << expected.log;
  EXPECT_EQ(got.logAtNotice, expected.logAtNotice);
}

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

  // Wakes from the worker; the test thread waits for them as the window thread would. The
  // first `failingWakes` wakes fail, as a post to a full message queue does, and the first
  // `throwingWakes` throw, as a post for which memory ran out does.
  bool wake() {
    const std::lock_guard lock(wakeMutex_);
    if (failingWakes > 0) {
      --failingWakes;
      return false;
    }
    if (throwingWakes > 0) {
      --throwingWakes;
      throw std::bad_alloc();
    }
    ++wakes_;
    wakeChanged_.notify_all();
    return true;
  }
  bool waitForWake() {
    std::unique_lock lock(wakeMutex_);
    const bool woken = wakeChanged_.wait_for(lock, kDeadline, [&] { return wakes_ > 0; });
    wakes_ = 0;
    return woken;
  }

  // One wake of a scan held in its walk fails, or throws; the scan must wake the test thread
  // again and end as the synchronous scan.
  void expectWakeSentAgainAfterOneThat(bool throws) {
    makeTree(40, {30});
    folders.gateEntry = "a3.ogf";
    runner.start("r", true);
    ASSERT_TRUE(folders.gate.waitUntilReached());
    const ScanRunner::Portion beforeTheGate = runner.take(1 << 20);
    {
      const std::lock_guard lock(wakeMutex_);
      (throws ? throwingWakes : failingWakes) = 1;
      wakes_ = 0;
    }
    folders.gate.open();
    ASSERT_TRUE(waitForWake()) << "no wake after the one that was not delivered";
    Shown shown = showUntilEnd();
    shown.rows.insert(shown.rows.begin(), beforeTheGate.found.begin(), beforeTheGate.found.end());
    expectSameShown(shown, synchronous("r", true));
  }

  // A scan that reads ahead, started again after 0 to 3 portions taken and some waiting, gives
  // exactly the new scan every time.
  void expectStartingAgainGivesExactlyTheNewScan(ScanRunner& ahead) {
    makeTree(2000, {1200});
    const Shown expected = synchronous("r", true);
    for (int round = 0; round < 6; ++round) {
      ahead.start("r", round % 2 == 0);
      for (int taken = 0; taken < round % 4; ++taken) {
        const ScanRunner::Portion portion = ahead.take(500);
        if (portion.notice) break;
      }
      if (round % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(round));
      ahead.start("r", true);
      expectSameShown(showUntilEnd(ahead, 700), expected);
    }
  }

  // Esc at the notice of the 11th file: no further notice, and the report counts 11 files.
  void expectEscAtANoticeStopsBeforeTheNextFile(ScanRunner& ahead) {
    makeTree(2000, {10});
    ahead.start("r", false);
    int notices = 0;
    const Shown shown = showUntilEnd(ahead, 1 << 20, [&](const ScanRunner::Notice& notice) {
      ++notices;
      ahead.stop(ScanRunner::Stop::Report);
      ahead.noticeClosed(notice.ticket);
    });
    EXPECT_EQ(notices, 1);
    EXPECT_NE(shown.log.find("обработано 11 из 2000 файлов\r\n"), std::string::npos) << shown.log;
  }

  // Takes portions of `scan` as the window thread does until the scan has ended; `onNotice`
  // answers a notice (by default its box closes at once).
  Shown showUntilEnd(ScanRunner& scan, std::size_t portionBytes = 1 << 20,
                     const std::function<void(const ScanRunner::Notice&)>& onNotice = {}) {
    Shown shown;
    while (!shown.ended) {
      ScanRunner::Portion portion = scan.take(portionBytes);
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
          scan.noticeClosed(portion.notice->ticket);
        }
      }
      shown.ended = portion.ended;
      if (!any && !portion.ended && !portion.moreLog && !waitForWake()) {
        ADD_FAILURE() << "no wake from the scan within the deadline";
        break;
      }
    }
    EXPECT_FALSE(scan.active());
    return shown;
  }
  Shown showUntilEnd(std::size_t portionBytes = 1 << 20,
                     const std::function<void(const ScanRunner::Notice&)>& onNotice = {}) {
    return showUntilEnd(runner, portionBytes, onNotice);
  }

  // A runner of its own with other settings, whose blocks write into its log and raise their
  // notices through it.
  ScanRunner& runnerWith(const ScanRunnerSettings& other) {
    other_.emplace(
        folders, statistics, description, [] {}, [this] { return wake(); }, other);
    statistics.onEvent1 = [this](const std::string& line) { other_->addLogEntry(line); };
    description.onEvent1 = [this](const std::string& text) { other_->addLogEntry(text); };
    runnerNotices.to = &*other_;
    return *other_;
  }

  // The blocks' notices go to the runner that runs them, as in the program.
  struct NoticesOfTheRunner : FileNotices {
    ScanRunner* to = nullptr;
    void fileNameNotFound(const std::string& path) override { to->fileNameNotFound(path); }
  };

  MemoryFolders folders;
  SharedFiles files;
  // Hand-overs more often than the program's, so that many happen in a small scan.
  ScanRunnerSettings settings{.handOverInterval = std::chrono::milliseconds(2)};
  NoticesOfTheRunner runnerNotices;
  TClassMultiElementEx_8B4FC04 statistics{files, runnerNotices};
  TClassMultiElementEx_8B5C560 description{files, runnerNotices};
  std::mutex wakeMutex_;
  std::condition_variable wakeChanged_;
  int wakes_ = 0;
  int failingWakes = 0;
  int throwingWakes = 0;
  ScanRunner runner{folders, statistics, description, [] {}, [this] { return wake(); }, settings};
  std::optional<ScanRunner> other_;

  void SetUp() override {
    runnerNotices.to = &runner;
    statistics.onEvent1 = [this](const std::string& line) { runner.addLogEntry(line); };
    description.onEvent1 = [this](const std::string& text) { runner.addLogEntry(text); };
  }
};

}  // namespace grimlode::testing
