// Runs a scan off the window thread: the folder walk, then the statistics run over the files it
// found, on one worker thread, while the window goes on taking messages. What the scan produces
// is kept here and taken by the window thread in portions, in the order it was produced: the
// paths found, the log text, the progress, a notice whose box the scan waits for, the end. The
// worker tells the window thread that there is something to take through `wake` (which posts to
// a window of the program): at most once per hand-over interval, and only when the window thread
// has taken what the last wake announced.
//
// The worker and the window thread share only the state under mutex_. The worker waits (for a
// notice's box to close, for the window thread to take a backlog of log text) on one
// std::condition_variable with a predicate that a stop also satisfies. No stop tokens,
// semaphores or atomic waits: MinGW's libstdc++ 12 builds those on a fallback that loses
// wake-ups.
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
  // Log text (bytes) that may wait for the window thread before the worker waits before its
  // next file: the worker stays close to what the log shows, so a stop, a notice or a tick of
  // the full log acts near the file the user sees.
  std::size_t logBacklogBytes = 256 * 1024;
};

struct ScanProgress {
  bool walking = true;      // walking the folders; else the statistics run
  std::size_t found = 0;    // OGF files found so far (all of them once the walk has ended)
  std::size_t handled = 0;  // files counted so far
  bool operator==(const ScanProgress&) const = default;
};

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
  // afterEachFile runs on the worker after each file (counted, and described if asked); wake
  // is called on the worker.
  ScanRunner(FolderLister& folders, TClassMultiElementEx_8B4FC04& statistics,
             TClassMultiElementEx_8B5C560& description, std::function<void()> afterEachFile,
             std::function<void()> wake, ScanRunnerSettings settings = {});
  ~ScanRunner() override;
  ScanRunner(const ScanRunner&) = delete;
  ScanRunner& operator=(const ScanRunner&) = delete;

  // ---- The window thread.
  // Stops a scan that still runs (silently) and waits for its worker, then starts a scan of
  // folderText. An empty text starts a scan that finds nothing and writes nothing.
  void start(std::string folderText, bool fullLog);
  // The walk and the run stop before their next file. A silent stop also drops what was not
  // yet taken.
  void stop(Stop how);
  // Asked for every file as it is handled.
  void setFullLog(bool ticked);
  // From start until the portion that says `ended` has been taken, or a silent stop.
  bool active() const { return active_; }
  // At most maxLogBytes of log text, cut after a line end (one whole line when the first is
  // longer).
  Portion take(std::size_t maxLogBytes);
  // The box of the notice with this ticket has closed: the scan goes on.
  void noticeClosed(std::uint64_t ticket);
  // Waits until the worker has ended (after a stop, or after the scan's end).
  void join();

  // ---- The worker, through the blocks.
  // One log entry; the log shows it, over-long lines cut, followed by CR LF.
  void addLogEntry(const std::string& entry);
  // Handed to the window thread after everything before it; returns once its box has closed
  // or the scan has been stopped. A stopped scan raises no notice.
  void fileNameNotFound(const std::string& path) override;

 private:
  using Clock = std::chrono::steady_clock;

  void work(const std::string& folderText);
  bool stopRequested() const { return stopRequested_.load(); }
  bool fullLogTicked();
  void fileHandled();
  // Moves what the worker produced to the shared state, wakes the window thread, and waits
  // while the log backlog is too large. Unless `now`, only once per hand-over interval.
  void handOver(bool now, bool last = false);
  void wakeWindowThread(std::unique_lock<std::mutex>& lock);

  FolderLister& folders_;
  TClassMultiElementEx_8B4FC04& statistics_;
  TClassMultiElementEx_8B5C560& description_;
  std::function<void()> afterEachFile_;
  std::function<void()> wake_;
  const ScanRunnerSettings settings_;

  // Window thread only.
  bool active_ = false;
  std::thread worker_;

  // Worker only: what it produced since its last hand-over, and its clocks.
  std::vector<std::string> newFound_;
  std::string newLog_;
  ScanProgress counted_;
  Clock::time_point lastHandOver_;
  Clock::time_point lastProgress_;

  // Shared, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // the worker waits here
  std::vector<std::string> found_;
  std::string log_;
  std::optional<ScanProgress> progress_;
  ScanProgress handedCounts_;
  std::size_t handedLog_ = 0;
  std::optional<Notice> notice_;  // waiting to be taken
  std::uint64_t lastTicket_ = 0;
  std::uint64_t closedTicket_ = 0;
  bool fullLog_ = false;
  bool wakePending_ = false;  // a wake is out that the window thread has not answered yet
  bool finished_ = false;     // the worker has handed over its last output
  bool endTaken_ = false;
  bool stopping_ = false;
  bool silenced_ = false;
  Stop stopKind_ = Stop::Report;
  // Set under mutex_ with stopping_; read without it before every file.
  std::atomic<bool> stopRequested_{false};
};

}  // namespace grimlode
