// The window program's scan on a worker: the folder walk, then the statistics run, its output
// handed over through a ScanMailbox (docs/design.md, "A scan in the window program").
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"
#include "core/file_access.h"
#include "core/folder_scan.h"
#include "session/scan_mailbox.h"
#include "session/scan_reads.h"
#include "session/worker_chain.h"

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
  // Threads that list folders ahead of the walk, in the walk's order; 0 lists them on the
  // worker as it walks. The folder lister must then allow open() from several threads at once.
  unsigned listingThreads = 0;
  // When set, the files are read ahead of the run through it, from the walk's first path on,
  // and the run takes its paths from its list; the blocks must open their files through it.
  ScanReads* readsAhead = nullptr;
};

class ScanRunner : public FileNotices {
 public:
  using Stop = ScanStop;
  using Notice = ScanNotice;
  using Portion = ScanPortion;

  // The blocks' onEvent1 must lead to addLogEntry, and they must raise their notices here.
  // afterEachFile runs on the worker after each file (counted, and described if asked). wake
  // tells the window thread that there is something to take (see ScanMailbox).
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
  // nothing and writes nothing. When no thread can be started, or memory runs out, the scan
  // ends at once with the failed line in its log.
  void start(std::string folderText, bool fullLog);
  // The walk and the run stop before their next entry or file. A silent stop also drops what
  // was not yet taken.
  void stop(Stop how);
  // Asked for every file as it is handled.
  void setFullLog(bool ticked) { mailbox_.setFullLog(ticked); }
  // From start until the portion that says `ended` has been taken, or a silent stop.
  bool active() const { return active_; }
  // See ScanMailbox::take.
  Portion take(std::size_t maxLogBytes);
  // The box of the notice with this ticket has closed: the scan goes on.
  void noticeClosed(std::uint64_t ticket) { mailbox_.noticeClosed(ticket); }

  // ---- The owner, when the program ends (after a stop), and tests.
  // Waits up to `timeout` for every worker to end and joins them; false when one has not ended
  // (it is inside a file-system call that has not returned).
  bool waitForWorkers(std::chrono::milliseconds timeout) { return workers_.waitForAll(timeout); }
  // The worker waits because the found paths and log text not yet taken fill the backlog.
  bool waitingForRoom() const { return mailbox_.waitingForRoom(); }

  // ---- The worker, through the blocks.
  // One log entry; the log shows it, over-long lines cut, followed by CR LF.
  void addLogEntry(const std::string& entry);
  // Handed to the window thread after everything before it; returns once its box has closed
  // or the scan has been stopped. A stopped scan raises no notice.
  void fileNameNotFound(const std::string& path) override;

 private:
  using Clock = std::chrono::steady_clock;

  void work(const std::string& folderText);
  void fileHandled();
  // A folder listed, on the worker or on a listing thread of the run.
  void folderListed(std::uint64_t run);
  // The walk: on the worker, or with its folders listed ahead (settings_.listingThreads).
  bool walk(std::uint64_t run, FolderLister& lister, const std::string& folderText,
            const ScanCallbacks& callbacks);
  // Whether progress may be handed over at `time`, at most once per interval; claims the turn
  // (the worker and the listing threads share it).
  bool progressDue(Clock::time_point time);
  // Hands over what the worker produced; unless `now`, only once per hand-over interval.
  void handOver(bool now, bool last = false);

  FolderLister& folders_;
  TClassMultiElementEx_8B4FC04& statistics_;
  TClassMultiElementEx_8B5C560& description_;
  std::function<void()> afterEachFile_;
  const ScanRunnerSettings settings_;

  // Window thread only.
  bool active_ = false;

  // The worker that runs the blocks (one at a time): its run, what it produced since its last
  // hand-over, and its clocks.
  std::uint64_t workerRun_ = 0;
  std::vector<std::string> newFound_;
  std::string newLog_;
  ScanProgress counted_;
  Clock::time_point lastHandOver_;
  // Folders listed so far in the worker's run, also by its listing threads, and when progress
  // was last handed over (a count of the clock's ticks).
  std::atomic<std::size_t> foldersListed_{0};
  std::atomic<Clock::rep> lastProgress_{0};

  ScanMailbox mailbox_;
  // Last, so that it waits for the workers before what they use goes.
  WorkerChain workers_;
};

}  // namespace grimlode
