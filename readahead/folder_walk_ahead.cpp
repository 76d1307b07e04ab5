#include "readahead/folder_walk_ahead.h"

#include <algorithm>
#include <utility>

namespace grimlode {
namespace {

// A sub-folder's place: its parent's, then its index, highest byte first.
void setLastIndex(std::string& place, std::uint32_t index) {
  for (int byte = 0; byte < 4; ++byte)
    place[place.size() - 4 + byte] = static_cast<char>(index >> (24 - 8 * byte) & 0xff);
}
std::string placeOf(const std::string& parentPlace, std::uint32_t index) {
  std::string place = parentPlace;
  place.resize(place.size() + 4);
  setLastIndex(place, index);
  return place;
}

}  // namespace

FolderWalkAhead::FolderWalkAhead(FolderLister& lister, std::string folder, std::string lowerMask,
                                 WalkAheadOptions options)
    : lister_(lister),
      lowerMask_(std::move(lowerMask)),
      listingsAhead_(std::max<std::size_t>(1, options.listingsAhead)),
      entriesAhead_(std::max<std::size_t>(1, options.entriesAhead)),
      wakeRoom_(std::max<std::size_t>(1, listingsAhead_ / 16)),
      entriesWakeRoom_(std::max<std::size_t>(1, entriesAhead_ / 16)),
      walkAwaited_(std::move(options.walkAwaited)),
      listsWhileWaiting_(options.listsWhileWaiting),
      rootFolder_(std::move(folder)),
      // No listing thread at first: on a warm cache the walk lists as fast by itself, and a
      // thread beside it only takes a core from the reading.
      pool_(PoolGrowth(options.threads, options.waits, 0, options.processors),
            [this](std::unique_lock<std::mutex>& lock) { listAhead(lock); }) {}

unsigned FolderWalkAhead::threads() { return pool_.threads(); }

namespace {
// Spare listings kept at most: a few hundred folders' room, enough for the walk and the listing
// threads to pass them around; more would only hold memory. A listing with room for more
// entries than a small folder has is freed instead: a few hundred big folders' room would hold
// many megabytes until the walk ends, for allocations that matter only in small folders.
constexpr std::size_t kSpareListings = 256;
constexpr std::size_t kSpareListingEntries = 512;
}  // namespace

std::unique_ptr<FolderWalkAhead::Listing> FolderWalkAhead::list(
    const std::string& folder, std::unique_ptr<Listing> listing) const {
  if (listing) {
    listing->place.clear();
    listing->readable = true;
    listing->failure = nullptr;
    listing->entries.clear();
    listing->subFolders.clear();
    listing->nextPending = 0;
  } else {
    listing = std::make_unique<Listing>();
  }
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
    if (pending_.empty() || !roomAhead()) {
      pool_.waitForWork(lock, [&] { return worthWaking(); });
      continue;
    }
    listFirstPending(lock);
  }
}

void FolderWalkAhead::listFirstPending(std::unique_lock<std::mutex>& lock) {
  Listing& parent = takePending(pending_.begin());
  const std::uint32_t index = parent.nextPending - 1;
  SubFolder& subFolder = parent.subFolders[index];
  if (subFolder.state != SubFolder::State::Pending) return;  // the walk came to it first
  subFolder.state = SubFolder::State::Taken;
  subFolder.listedAhead = true;
  ++ahead_;
  std::unique_ptr<Listing> listing = takeSpareListing();
  // One idle thread at a time: a thread woken wakes the next as it takes a folder, so that
  // the walk pays for one wake-up and the listing threads for the rest.
  if (pool_.idleWorkers() > 0 && worthWaking()) pool_.wake(1);
  pool_.measured(lock, [&] {
    // The parent stays while the walk has not entered this folder, and its entries and
    // place never change once listed.
    listing = list(parent.folder + parent.entries[subFolder.entry].name + lister_.separator(),
                   std::move(listing));
    listing->place = placeOf(parent.place, index);
  });
  publish(subFolder, std::move(listing));
}

std::unique_ptr<FolderWalkAhead::Listing> FolderWalkAhead::takeSpareListing() {
  if (spareListings_.empty()) return nullptr;
  std::unique_ptr<Listing> listing = std::move(spareListings_.back());
  spareListings_.pop_back();
  return listing;
}

void FolderWalkAhead::keepLeftListings() {
  for (std::unique_ptr<Listing>& left : leftListings_) {
    if (spareListings_.size() >= kSpareListings) break;
    spareListings_.push_back(std::move(left));
  }
  leftListings_.clear();  // frees those beyond the bound
}

void FolderWalkAhead::moreWork() {
  if (pool_.idleWorkers() > 0 && worthWaking()) pool_.wake(1);
}

FolderWalkAhead::Listing& FolderWalkAhead::takePending(PendingListings::iterator first) {
  Listing& parent = *first->second;
  // The node is kept for the parent's next pending sub-folder, whose place differs only in
  // its last index: no allocation per folder.
  auto node = pending_.extract(first);
  if (++parent.nextPending < parent.subFolders.size()) {
    setLastIndex(node.key(), parent.nextPending);
    pending_.insert(std::move(node));
  }
  return parent;
}

void FolderWalkAhead::takePending(Listing& parent, std::uint32_t index) {
  // The walk enters sub-folders in order, and so does the pool take them: a pending one the
  // walk comes to is its parent's first pending one.
  const auto found = pending_.find(placeOf(parent.place, index));
  if (found != pending_.end() && found->second == &parent) takePending(found);
}

void FolderWalkAhead::addPending(Listing& listing) {
  if (listing.failure || listing.nextPending >= listing.subFolders.size()) return;
  pending_.emplace(placeOf(listing.place, listing.nextPending), &listing);
}

void FolderWalkAhead::publish(SubFolder& subFolder, std::unique_ptr<Listing> listing) {
  Listing& listed = *listing;
  entriesAheadNow_ += listed.entries.size();
  subFolder.listing = std::move(listing);
  subFolder.state = SubFolder::State::Listed;
  addPending(listed);
  moreWork();
  if (walkWaitsFor_ == &subFolder) pool_.handOver();
}

FolderWalkAhead::Listing& FolderWalkAhead::enter(SubFolder& subFolder, const std::string& path,
                                                 Listing* parent, bool tellsPool,
                                                 std::unique_lock<std::mutex>& lock) {
  pool_.rethrowFailure();
  keepLeftListings();
  const bool foundListed = subFolder.state == SubFolder::State::Listed;
  if (tellsPool) pool_.userFound(!foundListed);
  if (subFolder.state == SubFolder::State::Pending) {
    // The pool has not come to it yet: the walk lists it itself rather than wait. Whether that
    // listing waited for the disk counts as the pool's own listings do.
    subFolder.state = SubFolder::State::Taken;
    const auto index =
        parent ? static_cast<std::uint32_t>(&subFolder - parent->subFolders.data()) : 0;
    if (parent != nullptr) takePending(*parent, index);
    std::unique_ptr<Listing> listing = takeSpareListing();
    pool_.measured(lock, [&] {
      listing = list(path, std::move(listing));
      if (parent != nullptr) listing->place = placeOf(parent->place, index);
    });
    subFolder.listing = std::move(listing);
    subFolder.state = SubFolder::State::Listed;
    addPending(*subFolder.listing);
  } else if (subFolder.state == SubFolder::State::Taken) {
    // A listing thread has the folder. Rather than sleep until it publishes it, the walk lists
    // the next pending folders itself meanwhile, as a listing thread does: when as many threads
    // list as the walk needs, each folder the walk comes to is being listed, and a sleep and a
    // wake-up for each of them cost more than a listing.
    while (listsWhileWaiting_ && subFolder.state == SubFolder::State::Taken && !pending_.empty() &&
           roomAhead()) {
      listFirstPending(lock);
      pool_.rethrowFailure();
    }
  }
  if (subFolder.state == SubFolder::State::Taken) {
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
    entriesAheadNow_ -= listing.entries.size();
  }
  moreWork();
  return listing;
}

bool FolderWalkAhead::next(Step& step) {
  if (!started_) {
    started_ = true;
    std::unique_lock lock = pool_.lockSpinning();
    const Listing& root = enter(root_, rootFolder_, nullptr, false, lock);
    if (!root.readable) {
      step = {Step::Kind::UnreadableFolder, rootFolder_};
      return true;
    }
  }
  // Only this thread touches frames_, and the entries of a listing never change once listed:
  // files are handed out without the mutex.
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
      std::unique_lock lock = pool_.lockSpinning();
      SubFolder& subFolder = frame.listing->subFolders[entry.subFolder];
      if (!enter(subFolder, path, frame.listing, tellsPool, lock).readable) {
        std::unique_ptr<Listing> unreadable = std::move(subFolder.listing);
        lock.unlock();
        step = {Step::Kind::UnreadableFolder, path};
        return true;
      }
      continue;
    }
    // Left without the mutex: every sub-folder of it has been entered, so no listing thread
    // holds or looks for anything of it any more. It becomes a spare listing the next time the
    // walk holds the mutex.
    if (leftListings_.size() < kSpareListings &&
        frame.listing->entries.capacity() <= kSpareListingEntries)
      leftListings_.push_back(std::move(frame.holder->listing));
    else
      frame.holder->listing.reset();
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
