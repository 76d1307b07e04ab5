#include "readahead/scan_ahead.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/one_file_cache.h"
#include "platform/pool_services.h"
#include "readahead/folder_walk_ahead.h"
#include "readahead/prefetch_opener.h"
#include "readahead/spare_processors.h"

namespace grimlode {
namespace {

// Paths go to the read-ahead a few at a time: fewer hand-overs between the threads.
constexpr std::size_t kPathBatch = 64;
// Files read ahead of the reader. With the full log the reading threads describe the files
// that lie half of it ahead or more; at 1,024 a reading that kept only a few hundred files
// ahead left most descriptions to the reader, which then set the scan's pace.
constexpr std::size_t kFilesAhead = 4096;

// The processors beside the walk and the reader, which both pools grow into.
unsigned spareProcessors() {
  const unsigned usable = usableProcessors();
  return usable > 2 ? usable - 2 : 0;
}

}  // namespace

struct ScanAhead::State {
  // Whichever pool falls behind first could take all the spare processors, so each leaves the
  // other a part: the reading, which does most of a scan's work (an open, a read and a close a
  // file against a listing a folder), may take all but a quarter of them, the listing at most
  // half. Once the walk has ended, its listing threads give theirs back, and the reading, which
  // then has every path and most files still to read, may grow into them.
  State(FolderLister& folders, FileOpener& files, ScanAheadOptions& options)
      : lister(folders),
        threads(options.threads),
        twoOpensPerFile(options.twoOpensPerFile),
        leavesMemoryToProcessEnd(options.leavesMemoryToProcessEnd),
        unreadableFolder(std::move(options.unreadableFolder)),
        waiting(std::move(options.waiting)),
        prefetch(files, {.threads = options.threads,
                         .window = kFilesAhead,
                         .waits = systemThreadWaitCounter(),
                         .processors = {.spare = &spare, .most = spareCount - (spareCount + 3) / 4},
                         .makeAhead = std::move(options.makeAhead),
                         .makesEveryFile = options.makesEveryFile}) {}

  void walk(const std::string& folder);
  bool waitFor(std::ptrdiff_t index, std::size_t shownIndex);
  // On the walk's thread: a folder that cannot be listed, after `before` paths of the list.
  void addUnlisted(std::size_t before, const std::string& folder);
  // On the reader's thread: tells the folders that stand before the path at index `before`.
  void tellUnlisted(std::size_t before);

  FolderLister& lister;
  const unsigned threads;
  const bool twoOpensPerFile;
  const bool leavesMemoryToProcessEnd;
  const std::function<void(const std::string&)> unreadableFolder;
  const std::function<void(std::size_t, std::size_t)> waiting;
  const unsigned spareCount = spareProcessors();
  SpareProcessors spare{spareCount};
  PrefetchOpener prefetch;
  OneFileCache cache{prefetch};
  std::size_t count = 0;
  // The folders that cannot be listed, each with the number of paths found before it, and how
  // many there are (read by the reader without the lock) and how many the reader has told.
  std::mutex unlistedMutex;
  std::vector<std::pair<std::size_t, std::string>> unlisted;
  std::atomic<std::size_t> unlistedAdded = 0;
  std::size_t unlistedTold = 0;
  std::atomic<bool> walkDone = false;
  std::atomic<bool> walkAwaited = false;
  std::atomic<bool> stop = false;
  std::thread walker;  // joined by waitForWalkEnd or the destructor
};

ScanAhead::ScanAhead(FolderLister& lister, FileOpener& files, ScanAheadOptions options)
    : state_(std::make_unique<State>(lister, files, options)) {}

ScanAhead::~ScanAhead() {
  state_->stop = true;
  state_->prefetch.finish();
  if (state_->walker.joinable()) state_->walker.join();
  if (state_->leavesMemoryToProcessEnd) state_->prefetch.leaveMemoryToProcessEnd();
}

void ScanAhead::start(const std::string& folder) {
  State& state = *state_;
  state.walker = std::thread([&state, folder] {
    try {
      state.walk(folder);
    } catch (...) {
      state.prefetch.finish(std::current_exception());
    }
  });
}

bool ScanAhead::pathAt(std::size_t index, std::string& path) {
  bool listed = false;
  try {
    listed = state_->waitFor(static_cast<std::ptrdiff_t>(index), index);
  } catch (...) {
    state_->tellUnlisted(SIZE_MAX);  // the folders before the failure
    throw;
  }
  if (!listed) {
    state_->tellUnlisted(SIZE_MAX);
    return false;
  }
  state_->tellUnlisted(index);
  state_->prefetch.path(index, path);
  return true;
}

std::size_t ScanAhead::waitForWalkEnd() {
  state_->waitFor(-1, 0);
  if (state_->walker.joinable()) state_->walker.join();
  return state_->count;
}

bool ScanAhead::walkDone() const { return state_->walkDone; }
void ScanAhead::awaitWalkEnd() { state_->walkAwaited = true; }
std::size_t ScanAhead::found() const { return state_->prefetch.size(); }

FileOpener& ScanAhead::opener() {
  if (state_->twoOpensPerFile) return state_->cache;
  return state_->prefetch;
}

const MadeAhead* ScanAhead::takeMadeAhead(const std::string& path) {
  return state_->prefetch.takeMadeAhead(path);
}

void ScanAhead::endStep() { state_->cache.endStep(); }

void ScanAhead::State::walk(const std::string& folderText) {
  std::size_t found = 0;
  if (!folderText.empty()) {
    std::string folder = folderText;
    if (folder.back() != lister.separator()) folder += lister.separator();
    FolderWalkAhead walk(lister, std::move(folder), asciiLower(kOgfMask),
                         // Four times the walk's usual bounds: in a tree of small folders (a
                         // system tree's ten entries each) those kept the listing threads
                         // waiting; 65,536 entries held ahead are a few megabytes.
                         {.threads = threads,
                          .listingsAhead = 4096,
                          .entriesAhead = 65536,
                          .waits = systemThreadWaitCounter(),
                          .processors = {.spare = &spare, .most = (spareCount + 1) / 2},
                          .walkAwaited = [this] { return walkAwaited || prefetch.awaitsPaths(); },
                          .listsWhileWaiting = true});
    // The batch's strings keep their room from batch to batch.
    std::vector<std::string> batch(kPathBatch);
    std::size_t inBatch = 0;
    FolderWalkAhead::Step step;
    try {
      while (!stop && walk.next(step)) {
        if (step.kind == FolderWalkAhead::Step::Kind::UnreadableFolder) {
          addUnlisted(found, step.path);
          continue;
        }
        ++found;
        batch[inBatch++] = step.path;
        if (inBatch == kPathBatch) {
          prefetch.add(batch);
          inBatch = 0;
        }
      }
    } catch (...) {
      // The list ends with the paths found before the failure.
      prefetch.add(std::span(batch).first(inBatch));
      throw;
    }
    prefetch.add(std::span(batch).first(inBatch));
  }
  count = found;
  walkDone = true;
  prefetch.finish();
}

void ScanAhead::State::addUnlisted(std::size_t before, const std::string& folder) {
  if (!unreadableFolder) return;
  std::lock_guard lock(unlistedMutex);
  unlisted.emplace_back(before, folder);
  unlistedAdded.store(unlisted.size(), std::memory_order_release);
}

// A folder added before the path at `before` was added, and that path was handed to the reader
// under the read-ahead's lock, so the count read here already holds it.
void ScanAhead::State::tellUnlisted(std::size_t before) {
  while (unlistedTold < unlistedAdded.load(std::memory_order_acquire)) {
    std::string folder;
    {
      std::lock_guard lock(unlistedMutex);
      if (unlisted[unlistedTold].first > before) return;
      folder = std::move(unlisted[unlistedTold].second);
    }
    ++unlistedTold;
    unreadableFolder(folder);
  }
}

bool ScanAhead::State::waitFor(std::ptrdiff_t index, std::size_t shownIndex) {
  while (true) {
    switch (prefetch.waitForPath(index, std::chrono::milliseconds(100))) {
      case PrefetchOpener::Wait::Ready:
        return true;
      case PrefetchOpener::Wait::End:
        return false;
      case PrefetchOpener::Wait::Pending:
        if (waiting) waiting(prefetch.size(), shownIndex);
        break;
    }
  }
}

}  // namespace grimlode
