#include "session/scan_runner.h"

#include <new>
#include <utility>

#include "analysis/statistics_run.h"
#include "core/shown_text.h"

namespace grimlode {
namespace {

// A folder lister that counts the folders it lists and whose listings end once the run has
// been asked to stop: the walk then stops before its next entry, and no folder after it is
// listed.
class WatchedLister : public FolderLister {
 public:
  WatchedLister(FolderLister& inner, std::function<bool()> stopped, std::function<void()> listed)
      : inner_(inner), stopped_(std::move(stopped)), listed_(std::move(listed)) {}

  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    if (stopped_()) return std::make_unique<Listing>(nullptr, stopped_);
    listed_();
    std::unique_ptr<FolderListing> listing = inner_.open(folder);
    if (!listing) return nullptr;
    return std::make_unique<Listing>(std::move(listing), stopped_);
  }
  char separator() const override { return inner_.separator(); }

 private:
  class Listing : public FolderListing {
   public:
    Listing(std::unique_ptr<FolderListing> inner, const std::function<bool()>& stopped)
        : inner_(std::move(inner)), stopped_(stopped) {}
    // Also an entry that the system handed out after the stop is not taken.
    bool next(FolderEntry& entry) override {
      return inner_ != nullptr && !stopped_() && inner_->next(entry) && !stopped_();
    }

   private:
    std::unique_ptr<FolderListing> inner_;
    const std::function<bool()>& stopped_;
  };

  FolderLister& inner_;
  const std::function<bool()> stopped_;
  const std::function<void()> listed_;
};

}  // namespace

std::string scanFailedLine(ScanFailure failure, const std::string& what) {
  if (failure == ScanFailure::OutOfMemory) return "Сканирование прервано: не хватило памяти";
  if (what.empty()) return "Сканирование прервано из-за ошибки";
  return "Сканирование прервано из-за ошибки: " + what;
}

ScanRunner::ScanRunner(FolderLister& folders, TClassMultiElementEx_8B4FC04& statistics,
                       TClassMultiElementEx_8B5C560& description,
                       std::function<void()> afterEachFile, std::function<bool()> wake,
                       ScanRunnerSettings settings)
    : folders_(folders),
      statistics_(statistics),
      description_(description),
      afterEachFile_(std::move(afterEachFile)),
      wake_(std::move(wake)),
      settings_(settings) {}

ScanRunner::~ScanRunner() {
  stop(Stop::Silent);
  std::vector<EarlierWorker> workers;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return runningWorkers_ == 0; });
    workers.swap(toBeJoined_);
  }
  for (EarlierWorker& worker : workers) worker.thread.join();
  if (worker_.joinable()) worker_.join();
}

void ScanRunner::start(std::string folderText, bool fullLog) {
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
    handedCounts_ = {};
    handedLog_ = 0;
    notice_.reset();
    fullLog_ = fullLog;
    wakePending_ = finished_ = endTaken_ = silenced_ = waitingForRoom_ = false;
    stopKind_ = Stop::Report;
    failure_.reset();
    failureWhat_.clear();
    if (worker_.joinable()) toBeJoined_.push_back({run - 1, std::move(worker_)});
    ++runningWorkers_;
  }
  changed_.notify_all();  // a worker waiting for a box or for room sees its stop
  active_ = true;
  std::optional<ScanFailure> failed;
  std::string what;
  try {
    worker_ = std::thread([this, run, folder = std::move(folderText)] { runWorker(run, folder); });
  } catch (const std::bad_alloc&) {
    failed = ScanFailure::OutOfMemory;
  } catch (const std::exception& e) {
    failed = ScanFailure::Error;
    what = e.what();
  }
  if (!failed) return;
  // No thread was started, so none is left to join: the run ends here.
  std::unique_lock lock(mutex_);
  --runningWorkers_;
  failure_ = failed;
  failureWhat_ = std::move(what);
  finished_ = true;
  wakeWindowThread(lock);
}

void ScanRunner::stop(Stop how) {
  {
    const std::lock_guard lock(mutex_);
    if (how == Stop::Silent) {
      silenced_ = true;
      found_.clear();
      foundBytes_ = 0;
      log_.clear();
      progress_.reset();
    }
    // A notice not yet shown is dropped: a stopped scan opens no further box.
    notice_.reset();
    if (!stopped(run_) || how == Stop::Silent) stopKind_ = how;
    stoppedRuns_ = run_;
    waitingForRoom_ = false;
  }
  changed_.notify_all();
  if (how == Stop::Silent) active_ = false;
}

void ScanRunner::setFullLog(bool ticked) {
  const std::lock_guard lock(mutex_);
  fullLog_ = ticked;
}

bool ScanRunner::waitForWorkers(std::chrono::milliseconds timeout) {
  std::vector<EarlierWorker> workers;
  {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return runningWorkers_ == 0; })) return false;
    workers.swap(toBeJoined_);
  }
  // Every one is at its end: the joins return at once.
  for (EarlierWorker& worker : workers) worker.thread.join();
  if (worker_.joinable()) worker_.join();
  return true;
}

bool ScanRunner::waitingForRoom() const {
  const std::lock_guard lock(mutex_);
  return waitingForRoom_;
}

ScanRunner::Portion ScanRunner::take(std::size_t maxLogBytes) {
  Portion portion;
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
    // With more log waiting, the window thread comes back by itself, when its input, painting
    // and timers have had their turn: a wake posted meanwhile would always wait in its queue
    // ahead of them (posted messages come first), and keep them waiting for the whole scan.
    wakePending_ = portion.moreLog;
    // Once there is room, the worker goes on (it sees so when it next runs).
    if (backlog() <= settings_.backlogBytes) waitingForRoom_ = false;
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
  if (portion.ended) active_ = false;
  return portion;
}

void ScanRunner::noticeClosed(std::uint64_t ticket) {
  {
    const std::lock_guard lock(mutex_);
    if (ticket > closedTicket_) closedTicket_ = ticket;
  }
  changed_.notify_all();
}

void ScanRunner::addLogEntry(const std::string& entry) {
  newLog_ += shortenLongLines(entry);
  newLog_ += "\r\n";
}

void ScanRunner::fileNameNotFound(const std::string& path) {
  const std::uint64_t run = workerRun_;
  if (stopped(run)) return;
  // What comes before the notice is shown before its box.
  handOver(true);
  std::unique_lock lock(mutex_);
  if (stopped(run)) return;
  const std::uint64_t ticket = ++lastTicket_;
  notice_ = Notice{ticket, path};
  wakeWindowThread(lock);
  changed_.wait(lock, [&] { return closedTicket_ >= ticket || stopped(run); });
}

void ScanRunner::runWorker(std::uint64_t run, const std::string& folderText) noexcept {
  bool ownsBlocks = false;
  try {
    joinPreviousWorker(run);
    workerRun_ = run;
    ownsBlocks = true;
    work(folderText);
  } catch (const std::bad_alloc&) {
    fail(run, ownsBlocks, ScanFailure::OutOfMemory, nullptr);
  } catch (const std::exception& e) {
    fail(run, ownsBlocks, ScanFailure::Error, e.what());
  } catch (...) {
    fail(run, ownsBlocks, ScanFailure::Error, nullptr);
  }
  {
    const std::lock_guard lock(mutex_);
    --runningWorkers_;
  }
  changed_.notify_all();
}

void ScanRunner::joinPreviousWorker(std::uint64_t run) {
  std::thread previous;
  {
    const std::lock_guard lock(mutex_);
    // Only the newest worker of an older run: it joined the ones before it before it touched
    // the blocks, so once it has ended they all have. Taking older ones too would let a worker
    // that starts late find its own predecessor gone and run beside it.
    auto newest = toBeJoined_.end();
    for (auto worker = toBeJoined_.begin(); worker != toBeJoined_.end(); ++worker) {
      if (worker->run < run && (newest == toBeJoined_.end() || worker->run > newest->run))
        newest = worker;
    }
    if (newest == toBeJoined_.end()) return;
    previous = std::move(newest->thread);
    toBeJoined_.erase(newest);
  }
  previous.join();
}

void ScanRunner::fail(std::uint64_t run, bool ownsBlocks, ScanFailure failure,
                      const char* what) noexcept {
  try {
    std::unique_lock lock(mutex_);
    if (run != run_ || silenced_) return;
    failure_ = failure;
    finished_ = true;
    try {
      if (what != nullptr) failureWhat_ = what;
      // What the run produced before the failure is shown before its line, when it can be.
      if (ownsBlocks) {
        for (std::string& path : newFound_) {
          foundBytes_ += path.size();
          found_.push_back(std::move(path));
        }
        log_ += newLog_;
        handedLog_ += newLog_.size();
      }
    } catch (...) {
    }
    if (ownsBlocks) {
      newFound_.clear();
      newLog_.clear();
    }
    wakeWindowThread(lock);
  } catch (...) {
    // The window thread finds the end at its next look (its timer).
  }
}

bool ScanRunner::fullLogTicked() {
  const std::lock_guard lock(mutex_);
  return fullLog_;
}

void ScanRunner::fileHandled() {
  if (afterEachFile_) afterEachFile_();
  ++counted_.handled;
  handOver(false);
}

void ScanRunner::folderListed() {
  ++counted_.folders;
  handOver(false);
}

void ScanRunner::work(const std::string& folderText) {
  const std::uint64_t run = workerRun_;
  newFound_.clear();
  newLog_.clear();
  counted_ = {};
  lastHandOver_ = lastProgress_ = Clock::now();
  WatchedLister lister(
      folders_, [this, run] { return stopped(run); }, [this] { folderListed(); });
  std::vector<std::string> paths;
  ScanCallbacks callbacks;
  callbacks.found = [&](const std::string& path) {
    paths.push_back(path);
    newFound_.push_back(path);
    counted_.found = paths.size();
    handOver(false);
  };
  if (scanFolder(lister, folderText, callbacks)) {
    counted_.walking = false;
    StatisticsRun statisticsRun{statistics_, description_, [this] { return fullLogTicked(); },
                                [this](const std::string& entry) { addLogEntry(entry); },
                                [this] { fileHandled(); }};
    statisticsRun.stopRequested = [this, run] { return stopped(run); };
    // The rows listed are the paths found: the window thread adds one row per path.
    statisticsRun.begin(paths.size());
    const std::size_t handled = statisticsRun.handleFiles(paths);
    if (stopped(run)) {
      std::unique_lock lock(mutex_);
      const bool report = run == run_ && stopKind_ == Stop::Report;
      lock.unlock();
      if (report) {
        addLogEntry(stoppedLine(handled, paths.size()));
        statisticsRun.report();
      }
    } else {
      statisticsRun.report();
    }
  }
  handOver(true, true);
}

void ScanRunner::handOver(bool now, bool last) {
  const Clock::time_point time = Clock::now();
  if (!now && time - lastHandOver_ < settings_.handOverInterval) return;
  lastHandOver_ = time;
  const std::uint64_t run = workerRun_;
  std::unique_lock lock(mutex_);
  if (run != run_ || silenced_) {
    newFound_.clear();
    newLog_.clear();
    return;
  }
  for (std::string& path : newFound_) {
    foundBytes_ += path.size();
    found_.push_back(std::move(path));
  }
  newFound_.clear();
  log_ += newLog_;
  handedLog_ += newLog_.size();
  newLog_.clear();
  handedCounts_ = counted_;
  if (!last && time - lastProgress_ >= settings_.progressInterval) {
    progress_ = counted_;
    lastProgress_ = time;
  }
  if (last) finished_ = true;
  wakeWindowThread(lock);
  if (last || stopped(run) || backlog() <= settings_.backlogBytes) return;
  waitingForRoom_ = true;
  changed_.wait(lock, [&] { return backlog() <= settings_.backlogBytes || stopped(run); });
  if (run == run_) waitingForRoom_ = false;
}

void ScanRunner::wakeWindowThread(std::unique_lock<std::mutex>& lock) {
  if (wakePending_) return;
  wakePending_ = true;
  // Outside the lock: waking posts a message, which takes locks of its own.
  lock.unlock();
  const bool told = wake_ ? wake_() : true;
  lock.lock();
  // Not told: the next hand-over tries again.
  if (!told) wakePending_ = false;
}

}  // namespace grimlode
