// Runs a scan off the window thread: the folder walk, then the statistics run over the files it
// found, on one worker thread, while the window goes on taking messages. What the scan produces
// is kept here and taken by the window thread in portions, in the order it was produced: the
// paths found, the log text, the progress, a notice whose box the scan waits for, the end. The
// worker tells the window thread that there is something to take through `wake` (which posts to
// a window of the program): at most once per hand-over interval, and only when the window thread
// has taken what the last wake announced.
//
// The window thread never waits for a worker. A new scan, a stop and a close only ask: a worker
// inside a file-system call that does not return (a share that stopped answering) goes on
// waiting there, and its run, once superseded, ends on its own with its output dropped. Each
// worker joins the worker of the run before it before it touches the blocks, and that one did
// the same, so the blocks serve one run at a time and every thread is joined by a later one; the
// last is joined by waitForWorkers.
//
// The worker and the window thread share only the state under mutex_. The worker waits (for a
// notice's box to close, for the window thread to take a backlog) on one std::condition_variable
// with a predicate that a stop also satisfies, as every wait of the program does (why, and what
// is never used instead: docs/design.md, "Layers and threads").
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"
#include "core/file_access.h"
#include "core/folder_scan.h"

namespace grimlode {

struct ScanRunnerSettings {
  // How often the worker hands over what it has produced.
  std::chrono::milliseconds handOverInterval{40};
  // Progress: not before this long after the start, then at most once per this interval.
  std::chrono::milliseconds progressInterval{250};
  // Found paths and log text (bytes) that may wait for the window thread before the worker
  // waits before its next entry or file: the worker stays close to what the window shows, so a
  // stop, a notice or a tick of the full log acts near the file the user sees, and a window
  // thread that falls behind does not make the waiting output grow without end.
  std::size_t backlogBytes = 256 * 1024;
};

struct ScanProgress {
  bool walking = true;      // walking the folders; else the statistics run
  std::size_t folders = 0;  // folders listed so far
  std::size_t found = 0;    // OGF files found so far (all of them once the walk has ended)
  std::size_t handled = 0;  // files counted so far
  bool operator==(const ScanProgress&) const = default;
};

// Why a scan ended before its report: something its worker could not go on from.
enum class ScanFailure { OutOfMemory, Error };

// The log line of a scan that failed; `what` says what went wrong, when known.
std::string scanFailedLine(ScanFailure failure, const std::string& what);

class ScanRunner : public FileNotices {
 public:
  // Report: the log gets the stopped line and the four report lines of the files counted so
  // far. Silent: nothing more comes out of the scan (closing, or a new scan).
  enum class Stop { Report, Silent };

  struct Notice {
    std::uint64_t ticket = 0;
    std::string path;
  };

  // What the window thread shows next.
  struct Portion {
    std::vector<std::string> found;  // full paths found by the walk, in order
    std::string log;                 // whole log lines, each ended by CR LF
    bool moreLog = false;            // more log text waits: take again soon
    std::optional<ScanProgress> progress;
    // As of the worker's last hand-over, for estimates: the files counted and found, and the
    // length of the log they produced (the text taken so far, this portion's and what waits).
    ScanProgress counts;
    std::size_t logSoFar = 0;
    std::optional<Notice> notice;  // show its box, then call noticeClosed
    bool ended = false;            // the scan is over and everything of it has been taken
  };

  // The blocks' onEvent1 must lead to addLogEntry, and they must raise their notices here.
  // afterEachFile runs on the worker after each file (counted, and described if asked). wake is
  // called on the worker (and on the window thread when a scan cannot start); it returns false
  // when the window thread could not be told, and is then called again at the next hand-over.
  ScanRunner(FolderLister& folders, TClassMultiElementEx_8B4FC04& statistics,
             TClassMultiElementEx_8B5C560& description, std::function<void()> afterEachFile,
             std::function<bool()> wake, ScanRunnerSettings settings = {});
  // Stops the scan silently and waits for every worker: meant for when waitForWorkers has said
  // that they ended (a worker stuck in a file call would keep it waiting).
  ~ScanRunner() override;
  ScanRunner(const ScanRunner&) = delete;
  ScanRunner& operator=(const ScanRunner&) = delete;

  // ---- The window thread; none of these waits for a worker.
  // Stops a scan that still runs (silently), then starts a scan of folderText on a new worker,
  // which begins once the workers before it have ended. An empty text starts a scan that finds
  // nothing and writes nothing. When no thread can be started, the scan ends at once with the
  // failed line in its log.
  void start(std::string folderText, bool fullLog);
  // The walk and the run stop before their next entry or file. A silent stop also drops what
  // was not yet taken.
  void stop(Stop how);
  // Asked for every file as it is handled.
  void setFullLog(bool ticked);
  // From start until the portion that says `ended` has been taken, or a silent stop.
  bool active() const { return active_; }
  // At most maxLogBytes of log text, cut after a line end (one whole line when the first is
  // longer). When the portion says moreLog, no wake comes until the window thread has taken
  // again: it comes back for the rest by itself.
  Portion take(std::size_t maxLogBytes);
  // The box of the notice with this ticket has closed: the scan goes on.
  void noticeClosed(std::uint64_t ticket);

  // ---- The owner, when the program ends (after a stop), and tests.
  // Waits up to `timeout` for every worker to end and joins them; false when one has not ended
  // (it is inside a file-system call that has not returned).
  bool waitForWorkers(std::chrono::milliseconds timeout);
  // The worker waits because the found paths and log text not yet taken fill the backlog.
  bool waitingForRoom() const;

  // ---- The worker, through the blocks.
  // One log entry; the log shows it, over-long lines cut, followed by CR LF.
  void addLogEntry(const std::string& entry);
  // Handed to the window thread after everything before it; returns once its box has closed
  // or the scan has been stopped. A stopped scan raises no notice.
  void fileNameNotFound(const std::string& path) override;

 private:
  using Clock = std::chrono::steady_clock;

  // The worker's body: joins the worker before it, then runs the scan; an exception ends the
  // run with the failed line, never the thread.
  void runWorker(std::uint64_t run, const std::string& folderText) noexcept;
  void joinPreviousWorker(std::uint64_t run);
  void work(const std::string& folderText);
  // Ends the run with the failed line. `ownsBlocks`: the failing worker is the one that runs
  // the blocks (it got past joining the workers before it), so what it produced is its own.
  void fail(std::uint64_t run, bool ownsBlocks, ScanFailure failure, const char* what) noexcept;
  // Whether the run has been asked to stop (also by a newer run).
  bool stopped(std::uint64_t run) const { return stoppedRuns_.load() >= run; }
  bool fullLogTicked();
  void fileHandled();
  void folderListed();
  // Moves what the worker produced to the shared state, wakes the window thread, and waits
  // while the backlog is too large. Unless `now`, only once per hand-over interval.
  void handOver(bool now, bool last = false);
  // Under mutex_: the found paths and log text that wait for the window thread.
  std::size_t backlog() const { return foundBytes_ + log_.size(); }
  void wakeWindowThread(std::unique_lock<std::mutex>& lock);

  FolderLister& folders_;
  TClassMultiElementEx_8B4FC04& statistics_;
  TClassMultiElementEx_8B5C560& description_;
  std::function<void()> afterEachFile_;
  std::function<bool()> wake_;
  const ScanRunnerSettings settings_;

  // Window thread only.
  bool active_ = false;
  std::thread worker_;  // the newest run's

  // The worker that runs the blocks (one at a time): its run, what it produced since its last
  // hand-over, and its clocks.
  std::uint64_t workerRun_ = 0;
  std::vector<std::string> newFound_;
  std::string newLog_;
  ScanProgress counted_;
  Clock::time_point lastHandOver_;
  Clock::time_point lastProgress_;

  // Shared, under mutex_; all but the worker bookkeeping are of the newest run.
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // the workers wait here, and so does waitForWorkers
  std::uint64_t run_ = 0;            // the newest run; each start makes a new one
  std::vector<std::string> found_;
  std::size_t foundBytes_ = 0;
  std::string log_;
  std::optional<ScanProgress> progress_;
  ScanProgress handedCounts_;
  std::size_t handedLog_ = 0;
  std::optional<Notice> notice_;  // waiting to be taken
  std::uint64_t lastTicket_ = 0;
  std::uint64_t closedTicket_ = 0;
  bool fullLog_ = false;
  // A wake is out that the window thread has not answered yet, or it will take again by itself.
  bool wakePending_ = false;
  bool finished_ = false;  // the worker has handed over its last output
  bool endTaken_ = false;
  bool silenced_ = false;
  bool waitingForRoom_ = false;
  Stop stopKind_ = Stop::Report;
  std::optional<ScanFailure> failure_;
  std::string failureWhat_;
  int runningWorkers_ = 0;  // started and not yet at their end
  struct EarlierWorker {
    std::uint64_t run;
    std::thread thread;
  };
  // Workers of superseded runs: each is joined by the worker of a newer run, never by the
  // window thread.
  std::vector<EarlierWorker> toBeJoined_;
  // Runs up to this one have been asked to stop. Set under mutex_; read without it before
  // every entry and file.
  std::atomic<std::uint64_t> stoppedRuns_{0};
};

}  // namespace grimlode
