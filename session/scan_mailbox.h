// What a scan's worker hands the window thread, kept under one mutex until the window thread
// takes it in portions, in the order it was produced; one wake is out at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "session/worker_chain.h"

namespace grimlode {

struct ScanProgress {
  bool walking = true;      // walking the folders; else the statistics run
  std::size_t folders = 0;  // folders listed so far
  std::size_t found = 0;    // OGF files found so far (all of them once the walk has ended)
  std::size_t handled = 0;  // files counted so far
  bool operator==(const ScanProgress&) const = default;
};

// The log line of a scan that failed; `what` says what went wrong, when known.
std::string scanFailedLine(WorkerFailure failure, const std::string& what);

// Report: the log gets the stopped line and the four report lines of the files counted so far.
// Silent: nothing more comes out of the scan (closing, or a new scan).
enum class ScanStop { Report, Silent };

struct ScanNotice {
  std::uint64_t ticket = 0;
  std::string path;
};

// What the window thread shows next.
struct ScanPortion {
  std::vector<std::string> found;  // full paths found by the walk, in order
  std::string log;                 // whole log lines, each ended by CR LF
  bool moreLog = false;            // more log text waits: take again soon
  std::optional<ScanProgress> progress;
  // As of the worker's last hand-over, for estimates: the files counted and found, and the
  // length of the log they produced (the text taken so far, this portion's and what waits).
  ScanProgress counts;
  std::size_t logSoFar = 0;
  std::optional<ScanNotice> notice;  // show its box, then call noticeClosed
  bool ended = false;                // the scan is over and everything of it has been taken
};

class ScanMailbox {
 public:
  // wake is called on the worker (and on the window thread when a scan cannot start), outside
  // the lock; when it returns false or throws, the window thread was not told, and it is called
  // again at the next hand-over. The worker waits while more than backlogBytes of found paths
  // and log text wait for the window thread.
  ScanMailbox(std::function<bool()> wake, std::size_t backlogBytes)
      : wake_(std::move(wake)), backlogBytes_(backlogBytes) {}

  // ---- The window thread.
  // A new run: the one before it stops silently. Returns its number.
  std::uint64_t open(bool fullLog);
  // The run could not be started: it ends with the failed line.
  void failedToStart(WorkerFailure failure, std::string what);
  void stop(ScanStop how);
  void setFullLog(bool ticked);
  // At most maxLogBytes of log text, cut after a line end (one whole line when the first is
  // longer). When the portion says moreLog, no wake comes until the window thread has taken
  // again: it comes back for the rest by itself.
  ScanPortion take(std::size_t maxLogBytes);
  void noticeClosed(std::uint64_t ticket);
  // The worker waits because the found paths and log text not yet taken fill the backlog.
  bool waitingForRoom() const;

  // ---- The worker of `run`.
  // Whether the run has been asked to stop (also by a newer run); without the lock.
  bool stopped(std::uint64_t run) const { return stoppedRuns_.load() >= run; }
  bool fullLogTicked() const;
  // Whether a stopped run ends with the stopped line and its report.
  bool reportsItsStop(std::uint64_t run) const;
  // Takes the new found paths and log text (they are left empty), the counts so far and any
  // progress to show, wakes the window thread, and unless `last` waits while the backlog is
  // too large. `last`: the run has handed over everything.
  void handOver(std::uint64_t run, std::vector<std::string>& found, std::string& log,
                const ScanProgress& counts, std::optional<ScanProgress> progress, bool last);
  // The walk's progress from a thread beside the worker (one that lists folders ahead): the
  // folders listed, with the files found as of the worker's last hand-over.
  void walkProgress(std::uint64_t run, std::size_t folders);
  // Hands the notice over after everything before it; returns once its box has closed or the
  // run has been stopped.
  void notice(std::uint64_t run, const std::string& path);
  // Ends the run with the failed line, after the found paths and log text given, when they
  // can be kept (null: the worker produced nothing of the run).
  void fail(std::uint64_t run, WorkerFailure failure, const char* what,
            std::vector<std::string>* found, std::string* log) noexcept;

 private:
  // Under mutex_: the found paths and log text that wait for the window thread.
  std::size_t backlog() const { return foundBytes_ + log_.size(); }
  // Under mutex_: moves the new found paths and log text to what waits.
  void keep(std::vector<std::string>& found, std::string& log);
  void wakeWindowThread(std::unique_lock<std::mutex>& lock);

  const std::function<bool()> wake_;
  const std::size_t backlogBytes_;

  // All but lastTicket_ and closedTicket_ are of the newest run.
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // the worker waits here for a box or for room
  std::uint64_t run_ = 0;            // the newest run; each open makes a new one
  std::vector<std::string> found_;
  std::size_t foundBytes_ = 0;
  std::string log_;
  std::optional<ScanProgress> progress_;
  std::size_t progressFolders_ = 0;  // the most folders a progress has shown
  ScanProgress handedCounts_;
  std::size_t handedLog_ = 0;
  std::optional<ScanNotice> notice_;  // waiting to be taken
  std::uint64_t lastTicket_ = 0;
  std::uint64_t closedTicket_ = 0;
  bool fullLog_ = false;
  // A wake is out that the window thread has not answered yet, or it will take again by itself.
  bool wakePending_ = false;
  bool finished_ = false;  // the worker has handed over its last output
  bool endTaken_ = false;
  bool silenced_ = false;
  bool waitingForRoom_ = false;
  ScanStop stopKind_ = ScanStop::Report;
  std::optional<WorkerFailure> failure_;
  std::string failureWhat_;
  // Runs up to this one have been asked to stop. Set under mutex_; read without it before
  // every entry and file.
  std::atomic<std::uint64_t> stoppedRuns_{0};
};

}  // namespace grimlode
