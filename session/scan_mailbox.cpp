#include "session/scan_mailbox.h"

#include <algorithm>
#include <utility>

namespace grimlode {

std::string scanFailedLine(WorkerFailure failure, const std::string& what) {
  if (failure == WorkerFailure::OutOfMemory) return "Сканирование прервано: не хватило памяти";
  if (what.empty()) return "Сканирование прервано из-за ошибки";
  return "Сканирование прервано из-за ошибки: " + what;
}

std::uint64_t ScanMailbox::open(bool fullLog) {
  std::uint64_t run = 0;
  {
    const std::lock_guard lock(mutex_);
    // The scan that still runs stops; its worker ends on its own, its output dropped.
    stoppedRuns_ = run_;
    run = ++run_;
    found_.clear();
    foundBytes_ = 0;
    log_.clear();
    progress_.reset();
    progressFolders_ = 0;
    handedCounts_ = {};
    handedLog_ = 0;
    notice_.reset();
    fullLog_ = fullLog;
    wakePending_ = finished_ = endTaken_ = silenced_ = waitingForRoom_ = false;
    stopKind_ = ScanStop::Report;
    failure_.reset();
    failureWhat_.clear();
  }
  changed_.notify_all();  // a worker waiting for a box or for room sees its stop
  return run;
}

void ScanMailbox::failedToStart(WorkerFailure failure, std::string what) {
  std::unique_lock lock(mutex_);
  failure_ = failure;
  failureWhat_ = std::move(what);
  finished_ = true;
  wakeWindowThread(lock);
}

void ScanMailbox::stop(ScanStop how) {
  {
    const std::lock_guard lock(mutex_);
    if (how == ScanStop::Silent) {
      silenced_ = true;
      found_.clear();
      foundBytes_ = 0;
      log_.clear();
      progress_.reset();
    }
    // A notice not yet shown is dropped: a stopped scan opens no further box.
    notice_.reset();
    if (!stopped(run_) || how == ScanStop::Silent) stopKind_ = how;
    stoppedRuns_ = run_;
    waitingForRoom_ = false;
  }
  changed_.notify_all();
}

void ScanMailbox::setFullLog(bool ticked) {
  const std::lock_guard lock(mutex_);
  fullLog_ = ticked;
}

bool ScanMailbox::waitingForRoom() const {
  const std::lock_guard lock(mutex_);
  return waitingForRoom_;
}

ScanPortion ScanMailbox::take(std::size_t maxLogBytes) {
  ScanPortion portion;
  {
    const std::lock_guard lock(mutex_);
    wakePending_ = false;
    if (silenced_) return portion;
    portion.found.swap(found_);
    foundBytes_ = 0;
    if (log_.size() <= maxLogBytes) {
      portion.log.swap(log_);
    } else {
      std::size_t cut = log_.rfind('\n', maxLogBytes == 0 ? 0 : maxLogBytes - 1);
      if (cut == std::string::npos) cut = log_.find('\n', maxLogBytes);
      cut = cut == std::string::npos ? log_.size() : cut + 1;
      portion.log = log_.substr(0, cut);
      log_.erase(0, cut);
    }
    portion.moreLog = !log_.empty();
    // With more log waiting, the window thread comes back by itself: no wake until then.
    wakePending_ = portion.moreLog;
    // Once there is room, the worker goes on (it sees so when it next runs).
    if (backlog() <= backlogBytes_) waitingForRoom_ = false;
    // A notice and the end come after all the log text before them.
    if (!portion.moreLog) {
      if (notice_) {
        portion.notice = std::exchange(notice_, std::nullopt);
      } else if (finished_ && !endTaken_) {
        if (failure_) {
          const std::string line = scanFailedLine(*failure_, failureWhat_) + "\r\n";
          portion.log += line;
          handedLog_ += line.size();
        }
        portion.ended = endTaken_ = true;
      }
    }
    portion.progress = std::exchange(progress_, std::nullopt);
    portion.counts = handedCounts_;
    portion.logSoFar = handedLog_;
  }
  changed_.notify_all();  // the backlog may have shrunk
  return portion;
}

void ScanMailbox::noticeClosed(std::uint64_t ticket) {
  {
    const std::lock_guard lock(mutex_);
    if (ticket > closedTicket_) closedTicket_ = ticket;
  }
  changed_.notify_all();
}

bool ScanMailbox::fullLogTicked() const {
  const std::lock_guard lock(mutex_);
  return fullLog_;
}

bool ScanMailbox::reportsItsStop(std::uint64_t run) const {
  const std::lock_guard lock(mutex_);
  return run == run_ && stopKind_ == ScanStop::Report;
}

void ScanMailbox::keep(std::vector<std::string>& found, std::string& log) {
  for (std::string& path : found) {
    foundBytes_ += path.size();
    found_.push_back(std::move(path));
  }
  found.clear();
  log_ += log;
  handedLog_ += log.size();
  log.clear();
}

void ScanMailbox::handOver(std::uint64_t run, std::vector<std::string>& found, std::string& log,
                           const ScanProgress& counts, std::optional<ScanProgress> progress,
                           bool last) {
  std::unique_lock lock(mutex_);
  if (run != run_ || silenced_) {
    found.clear();
    log.clear();
    return;
  }
  keep(found, log);
  handedCounts_ = counts;
  if (progress) {
    // A listing thread may have shown more folders since the worker counted them.
    progress->folders = std::max(progress->folders, progressFolders_);
    progressFolders_ = progress->folders;
    progress_ = progress;
  }
  if (last) finished_ = true;
  wakeWindowThread(lock);
  if (last || stopped(run) || backlog() <= backlogBytes_) return;
  waitingForRoom_ = true;
  changed_.wait(lock, [&] { return backlog() <= backlogBytes_ || stopped(run); });
  if (run == run_) waitingForRoom_ = false;
}

void ScanMailbox::walkProgress(std::uint64_t run, std::size_t folders) {
  std::unique_lock lock(mutex_);
  if (run != run_ || silenced_ || !handedCounts_.walking) return;
  progressFolders_ = std::max(progressFolders_, folders);
  progress_ = ScanProgress{
      .walking = true, .folders = progressFolders_, .found = handedCounts_.found, .handled = 0};
  wakeWindowThread(lock);
}

void ScanMailbox::notice(std::uint64_t run, const std::string& path) {
  std::unique_lock lock(mutex_);
  if (stopped(run)) return;
  const std::uint64_t ticket = ++lastTicket_;
  notice_ = ScanNotice{ticket, path};
  wakeWindowThread(lock);
  changed_.wait(lock, [&] { return closedTicket_ >= ticket || stopped(run); });
}

void ScanMailbox::fail(std::uint64_t run, WorkerFailure failure, const char* what,
                       std::vector<std::string>* found, std::string* log) noexcept {
  try {
    std::unique_lock lock(mutex_);
    if (run != run_ || silenced_) return;
    failure_ = failure;
    finished_ = true;
    try {
      if (what != nullptr) failureWhat_ = what;
      // What the run produced before the failure is shown before its line, when it can be.
      if (found != nullptr && log != nullptr) keep(*found, *log);
    } catch (...) {
    }
    if (found != nullptr) found->clear();
    if (log != nullptr) log->clear();
    wakeWindowThread(lock);
  } catch (...) {
    // The window thread finds the end at its next look (its timer).
  }
}

void ScanMailbox::wakeWindowThread(std::unique_lock<std::mutex>& lock) {
  if (wakePending_) return;
  wakePending_ = true;
  // Outside the lock: waking posts a message, which takes locks of its own.
  lock.unlock();
  bool told = false;
  try {
    told = wake_ ? wake_() : true;
  } catch (...) {
    // Memory ran out for the post: as a post to a full queue, it is tried again.
  }
  lock.lock();
  // Not told: the next hand-over tries again.
  if (!told) wakePending_ = false;
}

}  // namespace grimlode
