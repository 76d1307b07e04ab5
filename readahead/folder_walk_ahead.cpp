#include "readahead/folder_walk_ahead.h"

#include <algorithm>
#include <utility>

namespace grimlode {

FolderWalkAhead::FolderWalkAhead(FolderLister& lister, std::string folder, std::string lowerMask,
                                 WalkAheadOptions options)
    : lister_(lister),
      lowerMask_(std::move(lowerMask)),
      listingsAhead_(std::max<std::size_t>(1, options.listingsAhead)),
      walkAwaited_(std::move(options.walkAwaited)),
      rootFolder_(std::move(folder)),
      // No listing thread at first: on a warm cache the walk lists as fast by itself, and a
      // thread beside it only takes a core from the reading.
      pool_(PoolGrowth(options.threads, options.waits, 0, options.processors),
            [this](std::unique_lock<std::mutex>& lock) { listAhead(lock); }) {}

unsigned FolderWalkAhead::threads() { return pool_.threads(); }

std::unique_ptr<FolderWalkAhead::Listing> FolderWalkAhead::list(const std::string& folder) const {
  auto listing = std::make_unique<Listing>();
  listing->folder = folder;
  try {
    const auto opened = lister_.open(folder);
    if (!opened) {
      listing->readable = false;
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
  return listing;
}

void FolderWalkAhead::listAhead(std::unique_lock<std::mutex>& lock) {
  while (pool_.running()) {
    Target next = ahead_ < listingsAhead_ ? nextToList() : Target{};
    if (next.subFolder == nullptr) {
      const std::uint64_t seen = workVersion_;
      pool_.waitForWork(lock, [&] { return workVersion_ != seen && ahead_ < listingsAhead_; });
      continue;
    }
    next.subFolder->state = SubFolder::State::Taken;
    next.subFolder->listedAhead = true;
    ++ahead_;
    if (pool_.idleWorkers() > 0 && ahead_ < listingsAhead_) moreWork();
    std::unique_ptr<Listing> listing;
    pool_.measured(lock, [&] { listing = list(next.path); });
    publish(*next.subFolder, std::move(listing));
  }
}

void FolderWalkAhead::moreWork() {
  ++workVersion_;
  // One idle thread at a time: a thread woken wakes the next as it takes a folder, while there
  // is room (listAhead), so that the walk pays for one wake-up and the listing threads for the
  // rest.
  pool_.wake(1);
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
  if (subFolders > 0) moreWork();
  if (walkWaitsFor_ == &subFolder) pool_.handOver();
}

FolderWalkAhead::Listing& FolderWalkAhead::enter(SubFolder& subFolder, const std::string& path,
                                                 bool tellsPool,
                                                 std::unique_lock<std::mutex>& lock) {
  pool_.rethrowFailure();
  const bool foundListed = subFolder.state == SubFolder::State::Listed;
  if (tellsPool) pool_.userFound(!foundListed);
  if (subFolder.state == SubFolder::State::Pending) {
    // The pool has not come to it yet: the walk lists it itself rather than wait. Whether that
    // listing waited for the disk counts as the pool's own listings do.
    subFolder.state = SubFolder::State::Taken;
    std::unique_ptr<Listing> listing;
    pool_.measured(lock, [&] { listing = list(path); });
    subFolder.listing = std::move(listing);
    subFolder.state = SubFolder::State::Listed;
  } else if (subFolder.state == SubFolder::State::Taken) {
    // A worker publishes the folder it took, stopping or not, and only this thread stops the
    // pool; a worker that fails instead ends the wait with its failure.
    walkWaitsFor_ = &subFolder;
    pool_.waitForHandOver(lock, [&] { return subFolder.state == SubFolder::State::Listed; });
    walkWaitsFor_ = nullptr;
  }
  Listing& listing = *subFolder.listing;
  if (listing.failure) std::rethrow_exception(listing.failure);
  if (listing.readable) frames_.push_back(Frame{&subFolder, &listing, foundListed});
  // A place freed under the bound, or the sub-folders of a folder the walk listed itself.
  if (subFolder.listedAhead) {
    --ahead_;
    moreWork();
  } else if (!listing.subFolders.empty()) {
    moreWork();
  }
  return listing;
}

bool FolderWalkAhead::next(Step& step) {
  if (!started_) {
    started_ = true;
    std::unique_lock lock(pool_.mutex());
    const Listing& root = enter(root_, rootFolder_, false, lock);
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
      // Whether the pool keeps ahead of the walk tells it whether it has threads enough, while
      // the walk is awaited, and for a folder the pool could have listed before the walk came
      // to it: not the first sub-folder of a folder that was not listed ahead, which the walk
      // comes to as soon as that folder's listing is there, however many threads list.
      const bool tellsPool = (frame.enteredListed || entry.subFolder > 0) && walkAwaited();
      std::unique_lock lock(pool_.mutex());
      frame.nextSubFolder = entry.subFolder + std::size_t{1};
      SubFolder& subFolder = frame.listing->subFolders[entry.subFolder];
      if (!enter(subFolder, path, tellsPool, lock).readable) {
        std::unique_ptr<Listing> unreadable = std::move(subFolder.listing);
        lock.unlock();
        step = {Step::Kind::UnreadableFolder, path};
        return true;
      }
      continue;
    }
    std::unique_ptr<Listing> done;  // freed outside the mutex
    std::lock_guard lock(pool_.mutex());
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
