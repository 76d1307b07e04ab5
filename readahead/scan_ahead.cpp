#include "readahead/scan_ahead.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <span>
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
  // half.
  State(FolderLister& folders, FileOpener& files, ScanAheadOptions& options)
      : lister(folders),
        threads(options.threads),
        twoOpensPerFile(options.twoOpensPerFile),
        unreadableFolder(std::move(options.unreadableFolder)),
        waiting(std::move(options.waiting)),
        prefetch(files, {.threads = options.threads,
                         .waits = systemThreadWaitCounter(),
                         .processors = {.spare = &spare, .most = spareCount - (spareCount + 3) / 4},
                         .makeAhead = std::move(options.makeAhead)}) {}

  void walk(const std::string& folder);
  bool waitFor(std::ptrdiff_t index, std::size_t shownIndex);

  FolderLister& lister;
  const unsigned threads;
  const bool twoOpensPerFile;
  const std::function<void(const std::string&)> unreadableFolder;
  const std::function<void(std::size_t, std::size_t)> waiting;
  const unsigned spareCount = spareProcessors();
  SpareProcessors spare{spareCount};
  PrefetchOpener prefetch;
  OneFileCache cache{prefetch};
  std::size_t count = 0;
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
  if (!state_->waitFor(static_cast<std::ptrdiff_t>(index), index)) return false;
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
                         {.threads = threads,
                          .waits = systemThreadWaitCounter(),
                          .processors = {.spare = &spare, .most = (spareCount + 1) / 2},
                          .walkAwaited = [this] { return walkAwaited || prefetch.awaitsPaths(); }});
    // The batch's strings keep their room from batch to batch.
    std::vector<std::string> batch(kPathBatch);
    std::size_t inBatch = 0;
    FolderWalkAhead::Step step;
    while (!stop && walk.next(step)) {
      if (step.kind == FolderWalkAhead::Step::Kind::UnreadableFolder) {
        if (unreadableFolder) unreadableFolder(step.path);
        continue;
      }
      ++found;
      batch[inBatch++] = step.path;
      if (inBatch == kPathBatch) {
        prefetch.add(batch);
        inBatch = 0;
      }
    }
    prefetch.add(std::span(batch).first(inBatch));
  }
  count = found;
  walkDone = true;
  prefetch.finish();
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
