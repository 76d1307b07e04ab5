#include "session/scan_runner.h"

#include <utility>

#include "analysis/statistics_run.h"
#include "core/shown_text.h"

namespace grimlode {
namespace {

// A folder lister whose listings end once a stop has been asked for: the walk then stops
// before its next entry, and no folder after it is listed.
class StoppingLister : public FolderLister {
 public:
  StoppingLister(FolderLister& inner, const std::atomic<bool>& stop) : inner_(inner), stop_(stop) {}

  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    if (stop_.load()) return std::make_unique<Listing>(nullptr, stop_);
    std::unique_ptr<FolderListing> listing = inner_.open(folder);
    if (!listing) return nullptr;
    return std::make_unique<Listing>(std::move(listing), stop_);
  }
  char separator() const override { return inner_.separator(); }

 private:
  class Listing : public FolderListing {
   public:
    Listing(std::unique_ptr<FolderListing> inner, const std::atomic<bool>& stop)
        : inner_(std::move(inner)), stop_(stop) {}
    // Also an entry that the system handed out after the stop is not taken.
    bool next(FolderEntry& entry) override {
      return inner_ != nullptr && !stop_.load() && inner_->next(entry) && !stop_.load();
    }

   private:
    std::unique_ptr<FolderListing> inner_;
    const std::atomic<bool>& stop_;
  };

  FolderLister& inner_;
  const std::atomic<bool>& stop_;
};

}  // namespace

ScanRunner::ScanRunner(FolderLister& folders, TClassMultiElementEx_8B4FC04& statistics,
                       TClassMultiElementEx_8B5C560& description,
                       std::function<void()> afterEachFile, std::function<void()> wake,
                       ScanRunnerSettings settings)
    : folders_(folders),
      statistics_(statistics),
      description_(description),
      afterEachFile_(std::move(afterEachFile)),
      wake_(std::move(wake)),
      settings_(settings) {}

ScanRunner::~ScanRunner() {
  stop(Stop::Silent);
  join();
}

void ScanRunner::start(std::string folderText, bool fullLog) {
  stop(Stop::Silent);
  join();
  newFound_.clear();
  newLog_.clear();
  counted_ = {};
  lastHandOver_ = lastProgress_ = Clock::now();
  {
    const std::lock_guard lock(mutex_);
    found_.clear();
    log_.clear();
    progress_.reset();
    handedCounts_ = {};
    handedLog_ = 0;
    notice_.reset();
    fullLog_ = fullLog;
    wakePending_ = finished_ = endTaken_ = stopping_ = silenced_ = false;
    stopKind_ = Stop::Report;
    stopRequested_ = false;
  }
  active_ = true;
  worker_ = std::thread([this, folder = std::move(folderText)] { work(folder); });
}

void ScanRunner::stop(Stop how) {
  {
    const std::lock_guard lock(mutex_);
    if (how == Stop::Silent) {
      silenced_ = true;
      found_.clear();
      log_.clear();
      progress_.reset();
      notice_.reset();
    }
    if (!stopping_ || how == Stop::Silent) stopKind_ = how;
    stopping_ = true;
    stopRequested_ = true;
  }
  changed_.notify_all();
  if (how == Stop::Silent) active_ = false;
}

void ScanRunner::setFullLog(bool ticked) {
  const std::lock_guard lock(mutex_);
  fullLog_ = ticked;
}

void ScanRunner::join() {
  if (worker_.joinable()) worker_.join();
}

ScanRunner::Portion ScanRunner::take(std::size_t maxLogBytes) {
  Portion portion;
  {
    const std::lock_guard lock(mutex_);
    wakePending_ = false;
    if (silenced_) return portion;
    portion.found.swap(found_);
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
    portion.progress = std::exchange(progress_, std::nullopt);
    portion.counts = handedCounts_;
    portion.logSoFar = handedLog_;
    // A notice and the end come after all the log text before them.
    if (!portion.moreLog) {
      if (notice_) {
        portion.notice = std::exchange(notice_, std::nullopt);
      } else if (finished_ && !endTaken_) {
        portion.ended = endTaken_ = true;
      }
    }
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
  if (stopRequested()) return;
  // What comes before the notice is shown before its box.
  handOver(true);
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  const std::uint64_t ticket = ++lastTicket_;
  notice_ = Notice{ticket, path};
  wakeWindowThread(lock);
  changed_.wait(lock, [&] { return closedTicket_ >= ticket || stopping_; });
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

void ScanRunner::work(const std::string& folderText) {
  StoppingLister lister(folders_, stopRequested_);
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
    StatisticsRun run{statistics_, description_, [this] { return fullLogTicked(); },
                      [this](const std::string& entry) { addLogEntry(entry); },
                      [this] { fileHandled(); }};
    run.stopRequested = [this] { return stopRequested(); };
    // The rows listed are the paths found: the window thread adds one row per path.
    run.begin(paths.size());
    const std::size_t handled = run.handleFiles(paths);
    if (stopRequested()) {
      std::unique_lock lock(mutex_);
      const bool report = stopKind_ == Stop::Report;
      lock.unlock();
      if (report) {
        addLogEntry(stoppedLine(handled, paths.size()));
        run.report();
      }
    } else {
      run.report();
    }
  }
  handOver(true, true);
}

void ScanRunner::handOver(bool now, bool last) {
  const Clock::time_point time = Clock::now();
  if (!now && time - lastHandOver_ < settings_.handOverInterval) return;
  lastHandOver_ = time;
  std::unique_lock lock(mutex_);
  if (silenced_) {
    newFound_.clear();
    newLog_.clear();
    return;
  }
  found_.insert(found_.end(), std::make_move_iterator(newFound_.begin()),
                std::make_move_iterator(newFound_.end()));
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
  if (last) return;
  changed_.wait(lock, [&] { return log_.size() <= settings_.logBacklogBytes || stopping_; });
}

void ScanRunner::wakeWindowThread(std::unique_lock<std::mutex>& lock) {
  if (wakePending_) return;
  wakePending_ = true;
  // Outside the lock: waking posts a message, which takes locks of its own.
  lock.unlock();
  if (wake_) wake_();
  lock.lock();
}

}  // namespace grimlode
