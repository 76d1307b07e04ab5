#include "readahead/folder_walk_ahead.h"

#include <algorithm>
#include <utility>

namespace grimlode {

FolderWalkAhead::FolderWalkAhead(FolderLister& lister, std::string folder, std::string lowerMask,
                                 WalkAheadOptions options)
    : lister_(lister),
      lowerMask_(std::move(lowerMask)),
      listingsAhead_(std::max<std::size_t>(1, options.listingsAhead)),
      rootFolder_(std::move(folder)),
      // No listing thread at first: on a warm cache the walk lists as fast by itself, and a
      // thread beside it only takes a core from the reading.
      workers_(PoolGrowth(options.threads, options.waits, 0), [this] { work(); }) {
  std::lock_guard lock(mutex_);
  workers_.start();
}

unsigned FolderWalkAhead::threads() {
  std::lock_guard lock(mutex_);
  return workers_.started();
}

FolderWalkAhead::~FolderWalkAhead() {
  {
    // Set under the mutex: a worker between its predicate check and its wait cannot miss it.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workAvailable_.notify_all();
  workers_.join();
}

std::unique_ptr<FolderWalkAhead::Listing> FolderWalkAhead::list(const std::string& folder,
                                                                ThreadWaitCounter waits) const {
  auto listing = std::make_unique<Listing>();
  listing->folder = folder;
  const std::uint64_t waitsBefore = waits ? waits() : 0;
  try {
    const auto opened = lister_.open(folder);
    if (!opened) {
      listing->readable = false;
      listing->waited = waits && waits() != waitsBefore;
      return listing;
    }
    FolderEntry entry;
    while (opened->next(entry)) {
      switch (entryRole(entry, lowerMask_)) {
        case EntryRole::Skipped:
          break;
        case EntryRole::Folder:
          listing->subFolders.emplace_back().entry =
              static_cast<std::uint32_t>(listing->entries.size());
          listing->entries.push_back(
              {std::move(entry.name), static_cast<std::uint32_t>(listing->subFolders.size() - 1)});
          break;
        case EntryRole::Found:
          listing->entries.push_back({std::move(entry.name), kFile});
          break;
      }
    }
  } catch (...) {
    // Kept for the walk, which throws it where the sequential walk would have.
    listing->failure = std::current_exception();
  }
  listing->waited = waits && waits() != waitsBefore;
  return listing;
}

void FolderWalkAhead::work() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    Target next = ahead_ < listingsAhead_ ? nextToList() : Target{};
    if (next.subFolder == nullptr) {
      const std::uint64_t seen = workVersion_;
      ++idleWorkers_;
      workAvailable_.wait(
          lock, [&] { return stopping_ || (workVersion_ != seen && ahead_ < listingsAhead_); });
      --idleWorkers_;
      continue;
    }
    next.subFolder->state = SubFolder::State::Taken;
    next.subFolder->listedAhead = true;
    ++ahead_;
    const ThreadWaitCounter waits = workers_.counterForNextItem();
    lock.unlock();
    std::unique_ptr<Listing> listing = list(next.path, waits);
    lock.lock();
    if (waits && !stopping_) workers_.record(listing->waited);
    publish(*next.subFolder, std::move(listing));
  }
}

void FolderWalkAhead::moreWork(std::size_t folders) {
  ++workVersion_;
  // As many sleepers as there are new folders to list: waking all of them for one folder costs
  // each a search and a time slice. Workers that are awake search again after every listing.
  if (folders >= idleWorkers_) {
    if (idleWorkers_ > 0) workAvailable_.notify_all();
  } else {
    for (std::size_t i = 0; i < folders; ++i) workAvailable_.notify_one();
  }
}

FolderWalkAhead::Target FolderWalkAhead::nextToList() {
  // The walk's remaining order: the rest of the innermost folder, then the rest of each
  // enclosing one.
  for (std::size_t level = frames_.size(); level-- > 0;) {
    Target found = firstUnlisted(*frames_[level].listing, frames_[level].nextSubFolder);
    if (found.subFolder != nullptr) return found;
  }
  return {};
}

FolderWalkAhead::Target FolderWalkAhead::firstUnlisted(Listing& listing, std::size_t from) {
  // Folders listed ahead come before their later siblings; folders being listed are passed
  // over, as their sub-folders are not known yet. Every folder visited here counts against the
  // bound, so a search stays short.
  for (std::size_t index = from; index < listing.subFolders.size(); ++index) {
    SubFolder& subFolder = listing.subFolders[index];
    if (subFolder.state == SubFolder::State::Pending) {
      const std::string& name = listing.entries[subFolder.entry].name;
      return {&subFolder, listing.folder + name + lister_.separator()};
    }
    if (subFolder.state == SubFolder::State::Listed && subFolder.listing) {
      Target found = firstUnlisted(*subFolder.listing, 0);
      if (found.subFolder != nullptr) return found;
    }
  }
  return {};
}

void FolderWalkAhead::publish(SubFolder& subFolder, std::unique_ptr<Listing> listing) {
  const std::size_t subFolders = listing->subFolders.size();
  subFolder.listing = std::move(listing);
  subFolder.state = SubFolder::State::Listed;
  if (subFolders > 0) moreWork(subFolders);
  if (walkWaitsFor_ == &subFolder) walkWakes_.notify_one();
}

FolderWalkAhead::Listing& FolderWalkAhead::enter(SubFolder& subFolder, const std::string& path,
                                                 std::unique_lock<std::mutex>& lock) {
  if (subFolder.state == SubFolder::State::Pending) {
    // The pool has not come to it yet: the walk lists it itself rather than wait. Whether that
    // listing waited for the disk counts as the pool's own listings do.
    subFolder.state = SubFolder::State::Taken;
    const ThreadWaitCounter waits = workers_.counterForNextItem();
    lock.unlock();
    std::unique_ptr<Listing> listing = list(path, waits);
    lock.lock();
    if (waits && !stopping_) workers_.record(listing->waited);
    subFolder.listing = std::move(listing);
    subFolder.state = SubFolder::State::Listed;
  } else if (subFolder.state == SubFolder::State::Taken) {
    // A worker always publishes the folder it took, stopping or not, and only this thread
    // stops the pool: the wait ends.
    walkWaitsFor_ = &subFolder;
    walkWakes_.wait(lock, [&] { return subFolder.state == SubFolder::State::Listed; });
    walkWaitsFor_ = nullptr;
  }
  Listing& listing = *subFolder.listing;
  if (listing.failure) std::rethrow_exception(listing.failure);
  if (listing.readable) frames_.push_back(Frame{&subFolder, &listing});
  // A place freed under the bound, or the sub-folders of a folder the walk listed itself.
  if (subFolder.listedAhead) {
    --ahead_;
    moreWork(1);
  } else if (!listing.subFolders.empty()) {
    moreWork(listing.subFolders.size());
  }
  return listing;
}

bool FolderWalkAhead::next(Step& step) {
  if (!started_) {
    started_ = true;
    std::unique_lock lock(mutex_);
    const Listing& root = enter(root_, rootFolder_, lock);
    if (!root.readable) {
      step = {Step::Kind::UnreadableFolder, rootFolder_};
      return true;
    }
  }
  // Only this thread changes frames_ and the walk's place in a listing, and the entries of a
  // listing never change once listed: files are handed out without the mutex.
  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    const Listing& listing = *frame.listing;
    if (frame.nextEntry < listing.entries.size()) {
      const Entry& entry = listing.entries[frame.nextEntry++];
      if (entry.subFolder == kFile) {
        // Built in the step's own string: its room is reused from file to file.
        step.kind = Step::Kind::Found;
        step.path.assign(listing.folder);
        step.path += entry.name;
        return true;
      }
      const std::string path = listing.folder + entry.name + lister_.separator();
      std::unique_lock lock(mutex_);
      frame.nextSubFolder = entry.subFolder + std::size_t{1};
      SubFolder& subFolder = frame.listing->subFolders[entry.subFolder];
      if (!enter(subFolder, path, lock).readable) {
        std::unique_ptr<Listing> unreadable = std::move(subFolder.listing);
        lock.unlock();
        step = {Step::Kind::UnreadableFolder, path};
        return true;
      }
      continue;
    }
    std::unique_ptr<Listing> done;  // freed outside the mutex
    std::lock_guard lock(mutex_);
    done = std::move(frame.holder->listing);
    frames_.pop_back();
  }
  return false;
}

std::optional<std::size_t> scanFolderAhead(FolderLister& lister, std::string_view folderText,
                                           const ScanCallbacks& callbacks, WalkAheadOptions options,
                                           std::string_view mask) {
  if (folderText.empty()) return std::nullopt;
  std::string folder(folderText);
  if (folder.back() != lister.separator()) folder += lister.separator();
  FolderWalkAhead walk(lister, std::move(folder), asciiLower(mask), options);
  std::size_t count = 0;
  FolderWalkAhead::Step step;
  while (walk.next(step)) {
    if (step.kind == FolderWalkAhead::Step::Kind::Found) {
      ++count;
      if (callbacks.found) callbacks.found(step.path);
    } else if (callbacks.unreadableFolder) {
      callbacks.unreadableFolder(step.path);
    }
  }
  return count;
}

}  // namespace grimlode
