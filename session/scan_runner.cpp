#include "session/scan_runner.h"

#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "analysis/statistics_run.h"
#include "core/shown_text.h"
#include "readahead/folder_walk_ahead.h"
#include "session/found_paths.h"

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

ScanRunner::ScanRunner(FolderLister& folders, TClassMultiElementEx_8B4FC04& statistics,
                       TClassMultiElementEx_8B5C560& description,
                       std::function<void()> afterEachFile, std::function<bool()> wake,
                       ScanRunnerSettings settings)
    : folders_(folders),
      statistics_(statistics),
      description_(description),
      afterEachFile_(std::move(afterEachFile)),
      settings_(settings),
      mailbox_(std::move(wake), settings.backlogBytes) {}

// The workers are waited for by workers_, the last member to go.
ScanRunner::~ScanRunner() { stop(Stop::Silent); }

void ScanRunner::start(std::string folderText, bool fullLog) {
  const std::uint64_t run = mailbox_.open(fullLog);
  active_ = true;
  std::optional<WorkerFailure> failed;
  std::string what;
  try {
    workers_.start(
        [this, run, folder = std::move(folderText)] {
          workerRun_ = run;
          work(folder);
        },
        [this, run](WorkerFailure failure, const char* text, bool joined) {
          // Past the join, the worker ran the blocks: what it produced is its own.
          mailbox_.fail(run, failure, text, joined ? &newFound_ : nullptr,
                        joined ? &newLog_ : nullptr);
        });
  } catch (const std::bad_alloc&) {
    failed = WorkerFailure::OutOfMemory;
  } catch (const std::exception& e) {
    failed = WorkerFailure::Error;
    try {
      what = e.what();
    } catch (...) {
      // The failed line without its reason.
    }
  }
  if (failed) mailbox_.failedToStart(*failed, std::move(what));
}

void ScanRunner::stop(Stop how) {
  mailbox_.stop(how);
  if (how == Stop::Silent) active_ = false;
}

ScanRunner::Portion ScanRunner::take(std::size_t maxLogBytes) {
  Portion portion = mailbox_.take(maxLogBytes);
  if (portion.ended) active_ = false;
  return portion;
}

void ScanRunner::addLogEntry(const std::string& entry) {
  newLog_ += shortenLongLines(entry);
  newLog_ += "\r\n";
}

void ScanRunner::fileNameNotFound(const std::string& path) {
  const std::uint64_t run = workerRun_;
  if (mailbox_.stopped(run)) return;
  // What comes before the notice is shown before its box.
  handOver(true);
  mailbox_.notice(run, path);
}

void ScanRunner::fileHandled() {
  if (afterEachFile_) afterEachFile_();
  ++counted_.handled;
  handOver(false);
}

void ScanRunner::folderListed(std::uint64_t run) {
  ++foldersListed_;
  if (settings_.listingThreads == 0) {
    handOver(false);
    return;
  }
  // On a listing thread, which must not touch what the worker has not handed over: only the
  // walk's progress, with the files found as of the worker's last hand-over.
  if (progressDue(Clock::now())) mailbox_.walkProgress(run, foldersListed_.load());
}

bool ScanRunner::progressDue(Clock::time_point time) {
  Clock::rep last = lastProgress_.load();
  const Clock::rep now = time.time_since_epoch().count();
  const auto interval = std::chrono::duration_cast<Clock::duration>(settings_.progressInterval);
  while (now - last >= interval.count()) {
    if (lastProgress_.compare_exchange_weak(last, now)) return true;
  }
  return false;
}

bool ScanRunner::walk(std::uint64_t run, FolderLister& lister, const std::string& folderText,
                      const ScanCallbacks& callbacks) {
  if (settings_.listingThreads == 0) return scanFolder(lister, folderText, callbacks).has_value();
  if (folderText.empty()) return false;
  std::string folder(folderText);
  if (folder.back() != lister.separator()) folder += lister.separator();
  // All threads at once: Windows keeps no count of a thread's waits to grow by. The bounds and
  // the walk's own listings while a thread holds the folder it comes to are grimlode-cli.exe's:
  // in a tree of small folders the walk would otherwise sleep and be woken for most folders.
  // A stop still ends the walk before its next entry: the lister lists nothing once asked to
  // stop.
  FolderWalkAhead ahead(lister, std::move(folder), asciiLower(kOgfMask),
                        {.threads = settings_.listingThreads,
                         .listingsAhead = 4096,
                         .entriesAhead = 65536,
                         .listsWhileWaiting = true});
  FolderWalkAhead::Step step;
  // Folders listed ahead still hold entries after a stop: the walk looks at the stop before
  // every one.
  while (!mailbox_.stopped(run) && ahead.next(step)) {
    if (step.kind == FolderWalkAhead::Step::Kind::Found) {
      callbacks.found(step.path);
    } else if (callbacks.unreadableFolder) {
      callbacks.unreadableFolder(step.path);
    }
  }
  return true;
}

void ScanRunner::work(const std::string& folderText) {
  const std::uint64_t run = workerRun_;
  newFound_.clear();
  newLog_.clear();
  counted_ = {};
  foldersListed_ = 0;
  lastHandOver_ = Clock::now();
  lastProgress_ = lastHandOver_.time_since_epoch().count();
  WatchedLister lister(
      folders_, [this, run] { return mailbox_.stopped(run); }, [this, run] { folderListed(run); });
  // The window thread keeps the paths of its rows; the worker keeps its own for the run, in
  // blocks of text (the read-ahead's list, when it reads ahead).
  FoundPaths paths;
  ScanReads* const reads = settings_.readsAhead;
  if (reads) reads->begin();
  // Its reading threads end with the run, also when the run throws.
  struct EndOfReads {
    ScanReads* reads;
    ~EndOfReads() {
      if (reads) reads->end();
    }
  } endOfReads{reads};
  ScanCallbacks callbacks;
  callbacks.found = [&](const std::string& path) {
    if (reads) {
      reads->add(path);
    } else {
      paths.add(path);
    }
    newFound_.push_back(path);
    ++counted_.found;
    handOver(false);
  };
  const bool walked = walk(run, lister, folderText, callbacks);
  if (reads) reads->walkEnded();
  if (walked) {
    counted_.walking = false;
    const std::size_t found = counted_.found;
    StatisticsRun statisticsRun{
        statistics_, description_, [this] { return mailbox_.fullLogTicked(); },
        [this](const std::string& entry) { addLogEntry(entry); }, [this] { fileHandled(); }};
    statisticsRun.stopRequested = [this, run] { return mailbox_.stopped(run); };
    // The rows listed are the paths found: the window thread adds one row per path.
    statisticsRun.begin(found);
    const std::size_t handled = statisticsRun.handleFiles(
        [&](std::size_t i) { return reads ? reads->pathAt(i) : paths.at(i); });
    if (!mailbox_.stopped(run)) {
      statisticsRun.report();
    } else if (mailbox_.reportsItsStop(run)) {
      addLogEntry(stoppedLine(handled, found));
      statisticsRun.report();
    }
  }
  handOver(true, true);
}

void ScanRunner::handOver(bool now, bool last) {
  const Clock::time_point time = Clock::now();
  if (!now && time - lastHandOver_ < settings_.handOverInterval) return;
  lastHandOver_ = time;
  counted_.folders = foldersListed_.load();
  std::optional<ScanProgress> progress;
  if (!last && progressDue(time)) progress = counted_;
  mailbox_.handOver(workerRun_, newFound_, newLog_, counted_, progress, last);
}

}  // namespace grimlode
