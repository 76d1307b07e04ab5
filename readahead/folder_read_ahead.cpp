#include "readahead/folder_read_ahead.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <utility>

namespace grimlode {
namespace {

// Files a thread claims at a time: one turn of the lock for a few opens.
constexpr std::uint32_t kClaim = 8;
// Files the reader takes without the lock, after which it tells the window so: till then the
// window counts them as read ahead.
constexpr std::size_t kTakenUntold = 1024;
// A sleeping thread is woken for reads once this many claims fit in the window.
constexpr std::size_t kClaimsPerWake = 4;
// Folders left by the reader that a pool thread frees at a time.
constexpr std::size_t kLeftPerWake = 64;

// A sub-folder's place: its parent's, then its index, highest byte first.
std::string placeOf(const std::string& parentPlace, std::uint32_t index) {
  std::string place = parentPlace;
  place.resize(place.size() + 4);
  for (int byte = 0; byte < 4; ++byte)
    place[place.size() - 4 + static_cast<std::size_t>(byte)] =
        static_cast<char>(index >> (24 - 8 * byte) & 0xff);
  return place;
}

}  // namespace

FolderReadAhead::FolderReadAhead(FolderLister& lister, FileOpener& files, std::string folder,
                                 std::string lowerMask, FolderReadOptions options)
    : lister_(lister),
      files_(files),
      lowerMask_(std::move(lowerMask)),
      window_(std::max<std::size_t>(1, options.window)),
      foldersAhead_(std::max<std::size_t>(1, options.foldersAhead)),
      prefixBytes_(options.prefixBytes),
      makeAhead_(std::move(options.makeAhead)),
      pool_(PoolGrowth(std::max(1u, options.threads), options.waits, 1, options.processors),
            [this](std::unique_lock<std::mutex>& lock) { work(lock); }) {
  root_.path = std::move(folder);
}

FolderReadAhead::~FolderReadAhead() { stop_ = true; }

bool FolderReadAhead::mayHelp() const {
  if (readable_.empty() || inFlight_.load(std::memory_order_relaxed) >= window_) return false;
  const Folder& first = *readable_.begin()->second;
  return !first.owned || first.nextUnclaimed.load(std::memory_order_relaxed) + 1 < first.fileCount;
}

bool FolderReadAhead::mayList() const {
  return !pending_.empty() &&
         (listingAwaited_ ||
          (ahead_ < foldersAhead_ && inFlight_.load(std::memory_order_relaxed) < window_));
}

FolderReadAhead::Folder* FolderReadAhead::firstUnowned() const {
  if (readable_.empty()) return nullptr;
  Folder* first = readable_.begin()->second;
  // The reader's own folder whatever the window: the reader would read it itself.
  return !first->owned && (inFlight_.load(std::memory_order_relaxed) < window_ ||
                           first == readerIn_.load(std::memory_order_relaxed))
             ? first
             : nullptr;
}

void FolderReadAhead::wakeIfWorthIt() {
  // A thread woken for a claim or two soon sleeps again: while the reader sets the pace, the
  // threads sleep until a good part of the window is free, and are then woken one by one, each
  // thread woken waking the next as it takes its work.
  if (pool_.idleWorkers() == 0) return;
  const bool reads = !readable_.empty() && inFlight_.load(std::memory_order_relaxed) +
                                                   kClaimsPerWake * kClaim <=
                                               window_;
  if (reads || mayList() || firstUnowned() != nullptr) pool_.wake(1);
}

void FolderReadAhead::growIfBehind() {
  if (pool_.idleWorkers() == 0 && hasWork()) pool_.growOnASpareProcessor();
}

void FolderReadAhead::closeOutsideLock(std::unique_lock<std::mutex>& lock, Room& room) {
  if (!room.listing) return;
  std::unique_ptr<FolderListing> done = std::move(room.listing);
  lock.unlock();
  done.reset();
  WorkerPool::lockSpinning(lock);
}

void FolderReadAhead::release(Room& room) {
  if (room.own == nullptr) return;
  Folder& folder = *room.own;
  room.own = nullptr;
  folder.owned.store(false);
  // The reader may wait for this thread to claim its next file: now it may claim it itself.
  if (readerWaits_.load() && readerWantsFolder_ == &folder) readerWakes_.notify_one();
}

bool FolderReadAhead::claim(Folder& folder, std::uint32_t count, bool leaveLast,
                            std::uint32_t& first, std::uint32_t& last) {
  const std::uint32_t end = leaveLast ? folder.fileCount - 1 : folder.fileCount;
  first = folder.nextUnclaimed.load(std::memory_order_relaxed);
  do {
    if (first >= end) return false;
    last = std::min(first + count, end);
  } while (!folder.nextUnclaimed.compare_exchange_weak(first, last, std::memory_order_relaxed));
  inFlight_.fetch_add(last - first, std::memory_order_relaxed);
  return true;
}

void FolderReadAhead::claimedLast(Folder& folder) {
  readable_.erase(placeOf(folder.place, folder.fileEntries.front()));
}

void FolderReadAhead::tellReader(const Folder& folder, std::uint32_t first, std::uint32_t last) {
  // Stored after the files' done marks, and read as seq_cst on both sides: either this thread
  // sees the reader waiting, or the reader sees the file done before it sleeps.
  if (!readerWaits_.load() || readerWantsFolder_.load() != &folder) return;
  const std::uint32_t wanted = readerWantsFile_.load();
  if (wanted < first || wanted >= last) return;
  std::lock_guard lock(pool_.mutex());
  if (readerWaits_.load() && readerWantsFolder_ == &folder && readerWantsFile_ >= first &&
      readerWantsFile_ < last)
    readerWakes_.notify_one();
}

void FolderReadAhead::readFiles(Folder& folder, std::uint32_t first, std::uint32_t last, Room& room,
                                bool open) {
  for (std::uint32_t file = first; file < last && !stop_; ++file)
    readFile(folder, folder.entries[folder.fileEntries[file]], folder.files[file], room, open);
}

void FolderReadAhead::markDone(Folder& folder, std::uint32_t first, std::uint32_t last) {
  for (std::uint32_t file = first; file < last; ++file) folder.ready[file].store(1);
  tellReader(folder, first, last);
}

void FolderReadAhead::work(std::unique_lock<std::mutex>& lock) {
  Room room;
  while (pool_.running() && !stop_) {
    if (left_.size() >= kLeftPerWake) {
      freeLeft(lock);
      continue;
    }
    // The files of the folder this thread owns; else those of the first folder in the walk's
    // order that has files nobody reads, when nobody owns it; else the next folder to list;
    // else any files nobody reads.
    if (room.own != nullptr && inFlight_.load(std::memory_order_relaxed) < window_) {
      readOwn(lock, room);
      continue;
    }
    release(room);
    if (firstUnowned() != nullptr) {
      closeOutsideLock(lock, room);
      Folder* first = firstUnowned();  // again: the lock may have been left meanwhile
      if (first == nullptr) continue;
      first->owned.store(true);
      room.own = first;
      readOwn(lock, room);
      continue;
    }
    if (mayList()) {
      listFirstPending(lock, room, true);
      continue;
    }
    if (mayHelp()) {
      readSome(lock, *readable_.begin()->second, room);
      continue;
    }
    if (room.listing) {
      closeOutsideLock(lock, room);
      continue;
    }
    if (!left_.empty()) {
      freeLeft(lock);
      continue;
    }
    pool_.waitForWork(lock,
                      [this] { return hasWork() || left_.size() >= kLeftPerWake || stop_; });
  }
  release(room);
}

void FolderReadAhead::readOwn(std::unique_lock<std::mutex>& lock, Room& room) {
  Folder& folder = *room.own;
  const bool open = static_cast<bool>(room.listing);
  wakeIfWorthIt();
  // The files an owner claims are its own until marked done, and the folder stays while its
  // last file is unclaimed, which only the owner claims.
  pool_.measuredParts(lock, [&](ThreadWaitCounter waits) {
    bool waited = false;
    std::uint32_t first = 0, last = 0;
    while (!stop_) {
      // The reader's folder is read whatever the window.
      if (inFlight_.load(std::memory_order_relaxed) >= window_ &&
          &folder != readerIn_.load(std::memory_order_relaxed))
        break;
      if (!claim(folder, kClaim, false, first, last)) {
        // Never: only the owner claims the last file. Left without a look at the folder.
        room.own = nullptr;
        break;
      }
      const bool done = last == folder.fileCount;
      if (done) {
        // No longer its owner: it closes the folder after these reads.
        WorkerPool::lockSpinning(lock);
        claimedLast(folder);
        release(room);
        lock.unlock();
      }
      const std::uint64_t before = waits ? waits() : 0;
      readFiles(folder, first, last, room, open);
      waited = waited || (waits && waits() != before);
      markDone(folder, first, last);
      if (done) {
        room.listing.reset();
        break;
      }
    }
    return waited;
  });
}

void FolderReadAhead::readSome(std::unique_lock<std::mutex>& lock, Folder& folder, Room& room) {
  std::uint32_t first = 0, last = 0;
  if (!claim(folder, kClaim, folder.owned.load(), first, last)) return;
  if (last == folder.fileCount) claimedLast(folder);
  wakeIfWorthIt();
  pool_.measuredParts(lock, [&](ThreadWaitCounter waits) {
    const std::uint64_t before = waits ? waits() : 0;
    readFiles(folder, first, last, room, false);
    const bool waited = waits && waits() != before;
    markDone(folder, first, last);
    return waited;
  });
}

void FolderReadAhead::readFile(Folder& folder, const Entry& entry, FileReadAhead& into, Room& room,
                               bool open) {
  into.failure = nullptr;
  into.read = {};
  into.madeAhead = false;
  room.path.assign(folder.path);
  room.path.append(folder.names, entry.offset, entry.length);
  if (room.scratch.size() < prefixBytes_) room.scratch.resize(prefixBytes_);
  const std::span head = std::span(room.scratch).first(prefixBytes_);
  try {
    if (open) {
      const std::string name(folder.names, entry.offset, entry.length);
      into.read = room.listing->readHead(name, room.path, head, files_);
    } else {
      into.read = files_.readHead(room.path, head);
    }
  } catch (...) {
    // Kept for the reader, which throws it when it opens this file, as the real open would.
    into.failure = std::current_exception();
    return;
  }
  const auto got = head.first(into.read.bytes);
  if (makeAhead_ && into.read.outcome == OpenOutcome::Opened) {
    try {
      if (!room.file)
        room.file = std::make_unique<PrefixedFile>(room.path, got, into.read.size, files_);
      else
        room.file->refill(room.path, got, into.read.size);
      makeAhead_(room.path, *room.file, into.made);
      into.madeAhead = true;
      room.file->clear();
      return;  // what was made stands for the head
    } catch (...) {
      // The reader makes it itself, and meets there whatever failed here.
      room.file->clear();
    }
  }
  into.head.assign(got.begin(), got.end());
}

FolderReadAhead::Folder& FolderReadAhead::takePending(Places::iterator first) {
  Folder& parent = *first->second;
  // The node is kept for the parent's next pending sub-folder: no allocation per folder.
  auto node = pending_.extract(first);
  if (++parent.nextPending < parent.subFolders.size()) {
    node.key() = parent.subFolders[parent.nextPending]->place;
    pending_.insert(std::move(node));
  }
  return parent;
}

void FolderReadAhead::takePending(Folder& parent, std::uint32_t index) {
  // The reader enters sub-folders in order, and so do the threads take them: a pending one the
  // reader comes to is its parent's first pending one.
  const auto found = pending_.find(parent.subFolders[index]->place);
  if (found != pending_.end() && found->second == &parent) takePending(found);
}

void FolderReadAhead::listFirstPending(std::unique_lock<std::mutex>& lock, Room& room,
                                       bool keepsOpen) {
  Folder& parent = takePending(pending_.begin());
  Folder& folder = *parent.subFolders[parent.nextPending - 1];
  if (folder.state != Folder::State::Pending) return;  // the reader came to it first
  folder.state = Folder::State::Listing;
  folder.listedAhead = true;
  ++ahead_;
  wakeIfWorthIt();
  listTaken(lock, folder, room, keepsOpen);
}

void FolderReadAhead::listTaken(std::unique_lock<std::mutex>& lock, Folder& folder, Room& room,
                                bool keepsOpen) {
  std::unique_ptr<FolderListing> listing;
  // Nobody else touches a folder being listed, and the reader reads it only once it is listed.
  pool_.measured(lock, [&] {
    room.listing.reset();  // the folder this thread listed before
    try {
      listing = lister_.open(folder.path);
      if (!listing) {
        folder.readable = false;
        return;
      }
      FolderEntry entry;
      while (listing->next(entry)) {
        const EntryRole role = entryRole(entry, lowerMask_);
        if (role == EntryRole::Skipped) continue;
        const bool isFolder = role == EntryRole::Folder;
        const auto index = static_cast<std::uint32_t>(folder.entries.size());
        folder.entries.push_back({static_cast<std::uint32_t>(folder.names.size()),
                                  static_cast<std::uint32_t>(entry.name.size()),
                                  isFolder ? static_cast<std::uint32_t>(folder.subFolders.size())
                                           : folder.fileCount,
                                  isFolder});
        if (isFolder) {
          auto sub = std::make_unique<Folder>();
          sub->path = folder.path + entry.name + lister_.separator();
          sub->place = placeOf(folder.place, index);
          folder.subFolders.push_back(std::move(sub));
        } else {
          folder.fileEntries.push_back(index);
          ++folder.fileCount;
        }
        folder.names += entry.name;
      }
    } catch (...) {
      // Kept for the reader, which throws it where the sequential walk would have.
      folder.failure = std::current_exception();
      folder.entries.clear();
      folder.subFolders.clear();
      folder.fileEntries.clear();
      folder.fileCount = 0;
      listing.reset();
    }
  });
  if (folder.fileCount > 0) {
    folder.files.resize(folder.fileCount);
    folder.ready = std::vector<std::atomic<std::uint8_t>>(folder.fileCount);
    // The room of files read before, from the folders the reader has left.
    for (std::uint32_t file = 0; file < folder.fileCount && !spareReads_.empty(); ++file) {
      std::swap(folder.files[file], spareReads_.back());
      spareReads_.pop_back();
    }
  }
  folder.state.store(Folder::State::Listed, std::memory_order_release);
  unlisted_ += folder.subFolders.size();
  --unlisted_;
  if (folder.failure && (!firstFailure_ || folder.place < firstFailurePlace_)) {
    firstFailure_ = folder.failure;
    firstFailurePlace_ = folder.place;
  }
  if (!folder.subFolders.empty()) pending_.emplace(folder.subFolders.front()->place, &folder);
  if (folder.fileCount > 0) {
    readable_.emplace(placeOf(folder.place, folder.fileEntries.front()), &folder);
    found_.fetch_add(folder.fileCount, std::memory_order_relaxed);
    if (keepsOpen && listing) {
      folder.owned = true;
      room.own = &folder;
      room.listing = std::move(listing);
    }
  }
  if (unlisted_ == 0 && !firstFailure_) listingDone_.store(true, std::memory_order_release);
  if (readerWaits_ && ((readerWantsFolder_ == &folder && readerWantsFile_ == UINT32_MAX) ||
                       (readerWantsFolder_ == nullptr && unlisted_ == 0)))
    readerWakes_.notify_one();
  wakeIfWorthIt();
  growIfBehind();
  if (listing) {
    // Not kept: a thread keeps only a folder whose files it reads.
    lock.unlock();
    listing.reset();
    WorkerPool::lockSpinning(lock);
  }
}

template <class Ready>
void FolderReadAhead::readerWait(std::unique_lock<std::mutex>& lock, Ready ready) {
  while (!ready()) {
    pool_.rethrowFailure();
    readerWaits_ = true;
    const bool done = readerWakes_.wait_for(lock, std::chrono::milliseconds(100), ready);
    readerWaits_ = false;
    if (!done && waiting_) {
      lock.unlock();
      waiting_();
      WorkerPool::lockSpinning(lock);
    }
  }
}

FolderReadAhead::Folder& FolderReadAhead::enter(Folder& folder, Folder* parent,
                                                std::uint32_t index,
                                                std::unique_lock<std::mutex>& lock) {
  pool_.rethrowFailure();
  inFlight_ -= takenUntold_;
  takenUntold_ = 0;
  ahead_ -= enteredUntold_;
  enteredUntold_ = 0;
  if (folder.state == Folder::State::Pending) {
    // No thread has come to it yet: the reader lists it itself rather than wait.
    folder.state = Folder::State::Listing;
    if (parent != nullptr) takePending(*parent, index);
    // The threads read its files by their paths.
    listTaken(lock, folder, readerRoom_, false);
  } else if (folder.state == Folder::State::Listing) {
    readerWantsFolder_ = &folder;
    readerWantsFile_ = UINT32_MAX;
    readerWait(lock, [&] { return folder.state == Folder::State::Listed; });
    readerWantsFolder_ = nullptr;
  }
  if (folder.listedAhead) {
    folder.listedAhead = false;
    --ahead_;
  }
  if (folder.failure) std::rethrow_exception(folder.failure);
  if (folder.readable) {
    frames_.push_back(Frame{&folder});
    readerIn_.store(&folder, std::memory_order_relaxed);
  }
  handOverLeft();
  // The room of the reads of the folders left.
  while (!readerSpare_.empty() && spareReads_.size() < window_) {
    spareReads_.push_back(std::move(readerSpare_.back()));
    readerSpare_.pop_back();
  }
  wakeIfWorthIt();
  return folder;
}

FolderReadAhead::Folder& FolderReadAhead::enterListed(Folder& folder) {
  // Listed, so no thread touches it but to read its files: its state was stored with release.
  if (folder.listedAhead) {
    folder.listedAhead = false;
    ++enteredUntold_;
  }
  if (folder.failure) std::rethrow_exception(folder.failure);
  if (folder.readable) {
    frames_.push_back(Frame{&folder});
    readerIn_.store(&folder, std::memory_order_relaxed);
  }
  return folder;
}

void FolderReadAhead::handOverLeft() {
  if (readerLeft_.empty()) return;
  for (Left& left : readerLeft_) left_.push_back(std::move(left));
  readerLeft_.clear();
  if (pool_.idleWorkers() > 0 && left_.size() >= kLeftPerWake) pool_.wake(1);
}

void FolderReadAhead::freeLeft(std::unique_lock<std::mutex>& lock) {
  std::vector<Left> left;
  left.swap(left_);
  lock.unlock();
  left.clear();
  WorkerPool::lockSpinning(lock);
}

void FolderReadAhead::leave() {
  Folder* folder = frames_.back().folder;
  frames_.pop_back();
  readerIn_.store(frames_.empty() ? nullptr : frames_.back().folder, std::memory_order_relaxed);
  // No thread holds or looks for anything of it any more: all its files were taken and all its
  // sub-folders entered. The room of its reads goes to later folders' reads (handed over when
  // the reader next takes the lock): no allocation per file.
  for (FileReadAhead& read : folder->files) {
    if (readerSpare_.size() >= window_) break;
    readerSpare_.push_back(std::move(read));
  }
  // Freed by a pool thread: what the threads made is freed fastest by the threads that made it,
  // and each free of another thread's memory cost the reader a turn at that memory's lock.
  Left& left = readerLeft_.emplace_back();
  left.entries.swap(folder->entries);
  left.names.swap(folder->names);
  left.subFolders.swap(folder->subFolders);
  left.files.swap(folder->files);
  left.ready.swap(folder->ready);
  left.fileEntries.swap(folder->fileEntries);
}

bool FolderReadAhead::nextStep(Step& step) {
  if (!started_) {
    started_ = true;
    std::unique_lock lock = pool_.lockSpinning();
    enter(root_, nullptr, 0, lock);
  }
  if (!rootTold_) {
    rootTold_ = true;
    if (!root_.readable) {
      step = {Step::Kind::UnreadableFolder, root_.path, nullptr};
      return true;
    }
  }
  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    Folder& folder = *frame.folder;
    if (frame.nextEntry >= folder.entries.size()) {
      leave();
      continue;
    }
    const Entry& entry = folder.entries[frame.nextEntry++];
    if (!entry.isFolder) {
      step.kind = Step::Kind::Found;
      step.path.assign(folder.path);
      step.path.append(folder.names, entry.offset, entry.length);
      const std::uint32_t file = entry.index;
      if (folder.ready[file].load(std::memory_order_acquire) != 0) {
        if (++takenUntold_ >= kTakenUntold) {
          std::unique_lock lock = pool_.lockSpinning();
          inFlight_ -= takenUntold_;
          takenUntold_ = 0;
          ahead_ -= enteredUntold_;
          enteredUntold_ = 0;
          handOverLeft();
          if (inFlight_ <= window_ / 2) wakeIfWorthIt();
        }
      } else {
        std::unique_lock lock = pool_.lockSpinning();
        inFlight_ -= takenUntold_;
        takenUntold_ = 0;
        ahead_ -= enteredUntold_;
        enteredUntold_ = 0;
        // Done; or claimed by a thread, which the reader waits for; or unclaimed in a folder a
        // thread owns, which is that thread's to claim; else the reader claims it itself.
        const auto doneOrFree = [&] {
          return folder.ready[file].load() != 0 ||
                 (folder.nextUnclaimed.load() <= file && !folder.owned.load());
        };
        while (folder.ready[file].load() == 0) {
          // Ownership changes and other threads claim under the lock too, but an owner claims
          // without it.
          std::uint32_t unclaimed = file;
          if (!folder.owned.load() && folder.nextUnclaimed.compare_exchange_strong(unclaimed, file + 1)) {
            // Nobody reads it: the reader opens it itself.
            if (file + 1 == folder.fileCount) claimedLast(folder);
            wakeIfWorthIt();
            step.read = nullptr;
            return true;
          }
          readerWantsFolder_ = &folder;
          readerWantsFile_ = file;
          readerWait(lock, doneOrFree);
          readerWantsFolder_ = nullptr;
        }
        --inFlight_;
        // Sleeping threads are woken once half the window is free.
        if (inFlight_ <= window_ / 2) wakeIfWorthIt();
      }
      std::swap(served_, folder.files[file]);
      step.read = &served_;
      return true;
    }
    Folder& sub = *folder.subFolders[entry.index];
    if (sub.state.load(std::memory_order_acquire) == Folder::State::Listed) {
      if (!enterListed(sub).readable) {
        step = {Step::Kind::UnreadableFolder, sub.path, nullptr};
        return true;
      }
      continue;
    }
    std::unique_lock lock = pool_.lockSpinning();
    if (!enter(sub, &folder, entry.index, lock).readable) {
      lock.unlock();
      step = {Step::Kind::UnreadableFolder, sub.path, nullptr};
      return true;
    }
  }
  return false;
}

void FolderReadAhead::awaitListingEnd() {
  std::lock_guard lock(pool_.mutex());
  listingAwaited_ = true;
  wakeIfWorthIt();
}

std::size_t FolderReadAhead::listAll() {
  std::unique_lock lock = pool_.lockSpinning();
  listingAwaited_ = true;
  if (!started_) {
    // Nothing listed yet: the top folder is entered as the reader's first step would.
    started_ = true;
    enter(root_, nullptr, 0, lock);
  }
  wakeIfWorthIt();
  while (unlisted_ > 0) {
    if (!pending_.empty()) {
      listFirstPending(lock, readerRoom_, false);
      continue;
    }
    readerWantsFolder_ = nullptr;
    readerWait(lock, [&] { return unlisted_ == 0 || !pending_.empty(); });
  }
  pool_.rethrowFailure();
  if (firstFailure_) std::rethrow_exception(firstFailure_);
  return found_.load(std::memory_order_relaxed);
}

}  // namespace grimlode
