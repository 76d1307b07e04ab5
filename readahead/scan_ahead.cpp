#include "readahead/scan_ahead.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/one_file_cache.h"
#include "core/prefixed_file.h"
#include "platform/pool_services.h"
#include "readahead/folder_read_ahead.h"
#include "readahead/spare_processors.h"

namespace grimlode {
namespace {

// The processors beside the reader, which the pool grows into.
unsigned spareProcessors() {
  const unsigned usable = usableProcessors();
  return usable > 1 ? usable - 1 : 0;
}

// Serves the reader's current file from its read ahead, once; any other open goes to the real
// opener.
class CurrentFileOpener : public FileOpener {
 public:
  explicit CurrentFileOpener(FileOpener& real) : real_(real) {}

  void serve(const std::string& path, const FileReadAhead* read) {
    path_ = &path;
    read_ = read;
  }
  // What was made of the current file, which then counts as opened.
  const MadeAhead* takeMade(const std::string& path) {
    if (read_ == nullptr || !read_->madeAhead || *path_ != path) return nullptr;
    const MadeAhead* made = &read_->made;
    read_ = nullptr;
    return made;
  }

  OpenedFile open(const std::string& path) override {
    if (!isCurrent(path)) return real_.open(path);
    const FileReadAhead& read = *read_;
    read_ = nullptr;
    if (read.failure) std::rethrow_exception(read.failure);
    OpenedFile opened;
    opened.outcome = read.read.outcome;
    if (read.read.outcome == OpenOutcome::Opened)
      opened.source = std::make_unique<PrefixedFile>(
          path, std::span(read.head).first(read.read.bytes), read.read.size, real_);
    return opened;
  }

  HeadRead readHead(const std::string& path, std::span<std::uint8_t> head) override {
    if (!isCurrent(path)) return real_.readHead(path, head);
    const FileReadAhead& read = *read_;
    read_ = nullptr;
    // A head longer than the one read ahead of a file that goes on past it is read anew.
    if (!read.failure && read.read.outcome == OpenOutcome::Opened && head.size() > read.read.bytes &&
        read.read.size > read.read.bytes)
      return real_.readHead(path, head);
    if (read.failure) std::rethrow_exception(read.failure);
    HeadRead result = read.read;
    result.bytes = std::min(result.bytes, head.size());
    std::copy_n(read.head.begin(), result.bytes, head.begin());
    return result;
  }

 private:
  // A file made ahead keeps no head: an open of it reads it anew.
  bool isCurrent(const std::string& path) const {
    return read_ != nullptr && !read_->madeAhead && *path_ == path;
  }

  FileOpener& real_;
  const std::string* path_ = nullptr;
  const FileReadAhead* read_ = nullptr;
};

}  // namespace

struct ScanAhead::State {
  State(FolderLister& folders, FileOpener& files, ScanAheadOptions& options)
      : lister(folders),
        real(files),
        threads(options.threads),
        twoOpensPerFile(options.twoOpensPerFile),
        makeAhead(std::move(options.makeAhead)),
        unreadableFolder(std::move(options.unreadableFolder)),
        waiting(std::move(options.waiting)) {}

  FolderLister& lister;
  FileOpener& real;
  const unsigned threads;
  const bool twoOpensPerFile;
  MakeAhead makeAhead;
  const std::function<void(const std::string&)> unreadableFolder;
  const std::function<void(std::size_t, std::size_t)> waiting;
  SpareProcessors spare{spareProcessors()};
  CurrentFileOpener current{real};
  OneFileCache cache{current};
  FolderReadAhead::Step step;
  bool ended = false;
  std::optional<FolderReadAhead> walk;  // last: its threads end before the rest
};

ScanAhead::ScanAhead(FolderLister& lister, FileOpener& files, ScanAheadOptions options)
    : state_(std::make_unique<State>(lister, files, options)) {}

ScanAhead::~ScanAhead() = default;

void ScanAhead::start(const std::string& folderText) {
  State& state = *state_;
  if (folderText.empty()) {
    state.ended = true;
    return;
  }
  std::string folder = folderText;
  if (folder.back() != state.lister.separator()) folder += state.lister.separator();
  const unsigned spare = state.spare.left();
  // A listing and the reads of its files are one thread's work; the pool may have as many
  // threads as the listing and the reading had each, for a cold disk, where what counts is how
  // many are in flight.
  state.walk.emplace(state.lister, state.real, std::move(folder), asciiLower(kOgfMask),
                     FolderReadOptions{.threads = 2 * std::max(1u, state.threads),
                                       .waits = systemThreadWaitCounter(),
                                       .processors = {.spare = &state.spare, .most = spare},
                                       .makeAhead = std::move(state.makeAhead)});
}

bool ScanAhead::pathAt(std::size_t index, std::string& path) {
  State& state = *state_;
  if (state.ended) return false;
  const auto waiting = [&] {
    if (state.waiting) state.waiting(state.walk->found(), index);
  };
  while (true) {
    if (!state.walk->next(state.step, waiting)) {
      state.ended = true;
      state.current.serve(path, nullptr);
      return false;
    }
    if (state.step.kind == FolderReadAhead::Step::Kind::UnreadableFolder) {
      if (state.unreadableFolder) state.unreadableFolder(state.step.path);
      continue;
    }
    path = state.step.path;
    state.current.serve(state.step.path, state.step.read);
    return true;
  }
}

std::size_t ScanAhead::waitForWalkEnd() {
  State& state = *state_;
  if (!state.walk) return 0;
  return state.walk->waitForListingEnd([&] {
    if (state.waiting) state.waiting(state.walk->found(), 0);
  });
}

bool ScanAhead::walkDone() const { return !state_->walk || state_->walk->listingDone(); }
void ScanAhead::awaitWalkEnd() {
  if (state_->walk) state_->walk->awaitListingEnd();
}
std::size_t ScanAhead::found() const { return state_->walk ? state_->walk->found() : 0; }

FileOpener& ScanAhead::opener() {
  if (state_->twoOpensPerFile) return state_->cache;
  return state_->current;
}

const MadeAhead* ScanAhead::takeMadeAhead(const std::string& path) {
  return state_->current.takeMade(path);
}

void ScanAhead::endStep() { state_->cache.endStep(); }

}  // namespace grimlode
