#include "readahead/prefetch_opener.h"

#include <algorithm>

#include "readahead/left_to_process_end.h"

namespace grimlode {
namespace {
// A sleeping worker is woken once this many claims' files wait to be read: by a worker about to
// take its own claim, and by the walk or the reader while reads wait for the device (once they
// do not, only when half the window waits: wakeAWorkerIfWorthIt). The reader is woken once this
// many paths have come beyond the one it waits for (or the list is complete). Every wake-up can
// cost a time slice on a busy machine, so they are kept few: a worker woken for fewer claims
// soon sleeps again.
constexpr std::size_t kClaimsPerWake = 4;
constexpr std::size_t kReaderWakeBatch = 256;
// Files a worker takes at a time. A file is handed on only with its whole claim, so while reads
// wait for the device claims stay small and the reader gets its next file soon; once they have
// stopped waiting, a claim takes more files for one turn of the lock.
constexpr std::size_t kClaimBatch = 4;
constexpr std::size_t kQuietClaimBatch = 32;
// Ready files the reader takes at a time: one turn of the lock for all of them.
constexpr std::size_t kTakeBatch = 64;
}  // namespace

PrefetchOpener::PrefetchOpener(FileOpener& real, PrefetchOptions options)
    : real_(real),
      prefixBytes_(options.prefixBytes),
      makeAhead_(std::move(options.makeAhead)),
      makesEveryFile_(options.makesEveryFile),
      window_(std::max<std::size_t>(1, options.window)),
      pool_(PoolGrowth(std::max(1u, options.threads), options.waits, 1, options.processors),
            [this](std::unique_lock<std::mutex>& lock) { readAhead(lock); }) {}

unsigned PrefetchOpener::threads() const { return pool_.threads(); }

void PrefetchOpener::leaveMemoryToProcessEnd() {
  pool_.stop();  // no thread reads a slot or a path any more
  leaveToProcessEnd(std::move(paths_));
  leaveToProcessEnd(std::move(window_));
}

bool PrefetchOpener::readerWaits() const {
  std::lock_guard lock(pool_.mutex());
  return readerWaiting_;
}

void PrefetchOpener::readFile(const std::string& path, Read& into, bool make, ClaimRoom& room) {
  std::vector<std::uint8_t>& scratch = room.scratch;
  into.failure = nullptr;
  into.read = {};
  into.madeAhead = false;
  try {
    // Read into this thread's own room, then keep what came: most files are far shorter than
    // the prefix, and a whole prefix of room for each of a thousand files in flight cost a
    // thousand page faults and 4 MB.
    if (scratch.size() < prefixBytes_) scratch.resize(prefixBytes_);
    into.read = real_.readHead(path, std::span(scratch).first(prefixBytes_));
    into.head.assign(scratch.begin(),
                     scratch.begin() + static_cast<std::ptrdiff_t>(into.read.bytes));
  } catch (...) {
    // Kept for the reader, which throws it when it opens this file, as the real open would.
    into.failure = std::current_exception();
    return;
  }
  if (!make || into.read.outcome != OpenOutcome::Opened) return;
  try {
    // One file object for all the thread's files: it keeps the room of its copy of the head.
    if (!room.madeFrom)
      room.madeFrom.emplace(std::string(), std::span<const std::uint8_t>(), 0, real_);
    room.madeFrom->refill(path, std::span(into.head).first(into.read.bytes), into.read.size);
    makeAhead_(path, *room.madeFrom, into.made);
    into.madeAhead = true;
  } catch (...) {
    // The reader makes it itself, and meets there whatever failed here.
  }
  if (room.madeFrom) room.madeFrom->clear();  // closes a file reopened past its head
}

OpenedFile PrefetchOpener::serve(const Read& read, const std::string& path) {
  if (read.failure) std::rethrow_exception(read.failure);
  OpenedFile opened;
  opened.outcome = read.read.outcome;
  if (read.read.outcome == OpenOutcome::Opened)
    opened.source = std::make_unique<PrefixedFile>(
        path, std::span(read.head).first(read.read.bytes), read.read.size, real_);
  return opened;
}

std::size_t PrefetchOpener::claimBatch() const {
  return pool_.quiet() ? kQuietClaimBatch : kClaimBatch;
}

bool PrefetchOpener::claimable() const {
  return claimed_ < paths_.size() && claimed_ < served_ + window_.size();
}

void PrefetchOpener::wakeAWorkerIfWorthIt(std::size_t claimsWorthIt) {
  if (pool_.idleWorkers() == 0) return;
  const std::size_t readable =
      std::min(paths_.size(), served_ + window_.size()) - std::min(claimed_, paths_.size());
  if (readable < std::min(claimsWorthIt * claimBatch(), window_.size()) &&
      !(finished_ && readable > 0))
    return;
  pool_.wake(1);
}

void PrefetchOpener::wakeAWorkerIfWorthIt() {
  // The walk and the reader, whose time every scan waits for, wake one worker, and only once
  // a good part of the window waits: once reads have stopped waiting for the device, half of
  // it, which the pool reads in one go while the reader goes on with the other half. The
  // worker woken wakes the next as it takes its claim (readAhead), and the workers awake take
  // more after each claim.
  wakeAWorkerIfWorthIt(pool_.quiet() ? std::max<std::size_t>(1, window_.size() / 2 / claimBatch())
                                     : kClaimsPerWake);
}

void PrefetchOpener::add(std::string_view path) {
  std::lock_guard lock(pool_.mutex());
  paths_.add(path);
  listed_.store(paths_.size(), std::memory_order_release);
  wakeAWorkerIfWorthIt();
  if (readerWaiting_ && paths_.size() >= pathWanted_) pathsAdded_.notify_one();
}

void PrefetchOpener::add(std::span<const std::string> paths) {
  const std::unique_lock lock = pool_.lockSpinning();
  for (const std::string& path : paths) paths_.add(path);
  listed_.store(paths_.size(), std::memory_order_release);
  wakeAWorkerIfWorthIt();
  if (readerWaiting_ && paths_.size() >= pathWanted_) pathsAdded_.notify_one();
}

void PrefetchOpener::finish(std::exception_ptr failure) {
  std::lock_guard lock(pool_.mutex());
  finished_ = true;
  readingAwaitsPaths_.store(false, std::memory_order_relaxed);
  if (failure) listFailure_ = std::move(failure);
  pool_.wakeAll();
  pathsAdded_.notify_one();
}

PrefetchOpener::Wait PrefetchOpener::waitForPath(std::ptrdiff_t index,
                                                 std::chrono::milliseconds timeout) {
  if (index >= 0 && taken_.holds(static_cast<std::size_t>(index))) return Wait::Ready;
  // Most waits find the path listed already: the reader comes to the lock, which the reading
  // threads take at every claim, only when it has to wait.
  if (index >= 0 && static_cast<std::size_t>(index) < listed_.load(std::memory_order_acquire))
    return Wait::Ready;
  std::unique_lock lock = pool_.lockSpinning();
  const auto has = [&] { return index >= 0 && static_cast<std::size_t>(index) < paths_.size(); };
  if (!has() && !finished_) {
    // Waits for a batch of paths beyond the one asked for, not for each single path.
    pathWanted_ = index < 0 ? static_cast<std::size_t>(-1)
                            : static_cast<std::size_t>(index) + 1 + kReaderWakeBatch;
    readerWaiting_ = true;
    awaitingPaths_.store(true, std::memory_order_relaxed);
    pathsAdded_.wait_for(lock, timeout, [&] { return paths_.size() >= pathWanted_ || finished_; });
    awaitingPaths_.store(false, std::memory_order_relaxed);
    readerWaiting_ = false;
  }
  if (has()) return Wait::Ready;
  if (!finished_) return Wait::Pending;
  if (listFailure_) std::rethrow_exception(listFailure_);
  return Wait::End;
}

bool PrefetchOpener::awaitsPaths() const {
  return awaitingPaths_.load(std::memory_order_relaxed) ||
         readingAwaitsPaths_.load(std::memory_order_relaxed);
}

std::size_t PrefetchOpener::size() const { return listed_.load(std::memory_order_relaxed); }

std::string PrefetchOpener::path(std::size_t index) const {
  std::string out;
  path(index, out);
  return out;
}

void PrefetchOpener::path(std::size_t index, std::string& out) const {
  if (taken_.holds(index)) {
    out.assign(taken_.path(index));
    return;
  }
  const std::unique_lock lock = pool_.lockSpinning();
  out.assign(paths_[index]);
}

void PrefetchOpener::readNextFew(std::unique_lock<std::mutex>& lock, ClaimRoom& room) {
  std::vector<std::string_view>& paths = room.paths;
  std::vector<Read>& results = room.results;
  // A few files per claim: fewer turns of the lock. Only views of their paths are taken under
  // it; the bytes of a listed path never move.
  const std::size_t first = claimed_;
  const std::size_t batch = claimBatch();
  const std::size_t last = std::min({first + batch, paths_.size(), served_ + window_.size()});
  claimed_ = last;
  // Unless told to make every file, the pool makes ahead only while it keeps well ahead of the
  // reader, half a window or more: it then has time to spare, and the reader sets the pace.
  // Behind that, the reading sets it, and the reader makes what it needs itself.
  const bool make = makeAhead_ && (makesEveryFile_ || first >= served_ + window_.size() / 2);
  paths.clear();
  for (std::size_t index = first; index < last; ++index) paths.push_back(paths_[index]);
  if (results.size() < paths.size()) results.resize(paths.size());
  pool_.measured(lock, [&] {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      room.path.assign(paths[i]);
      readFile(room.path, results[i], make, room);
    }
  });
  // The slots stay reserved for these indexes until they have been served. Each slot's room
  // comes back to this thread for its next reads.
  for (std::size_t index = first; index < last; ++index) {
    Slot& slot = slotOf(index);
    std::swap(slot.result, results[index - first]);
    slot.ready = true;
  }
  if (readerWaiting_ && first <= served_ && served_ < last) pool_.handOver();
}

void PrefetchOpener::readAhead(std::unique_lock<std::mutex>& lock) {
  // Kept from claim to claim with its room.
  ClaimRoom room;
  while (pool_.running()) {
    if (!claimable()) {
      // Out of work: for want of paths while the window has room, the reading waits for the
      // walk; with the window full, for the reader.
      readingAwaitsPaths_.store(claimed_ >= paths_.size() && !finished_, std::memory_order_relaxed);
      pool_.waitForWork(lock, [this] { return claimable(); });
      continue;
    }
    wakeAWorkerIfWorthIt(kClaimsPerWake);
    readNextFew(lock, room);
  }
}

void PrefetchOpener::take() {
  taken_.first = served_;
  taken_.next = 0;
  taken_.count = 0;
  taken_.paths.clear();
  if (taken_.results.size() < kTakeBatch) taken_.results.resize(kTakeBatch);
  // Ready files have been claimed, so none of them lies beyond the window. Their room goes
  // back to the window in exchange.
  std::size_t index = served_;
  while (index < served_ + kTakeBatch && index < claimed_ && slotOf(index).ready) {
    Slot& slot = slotOf(index);
    std::swap(taken_.results[taken_.count++], slot.result);
    slot.ready = false;
    taken_.paths.push_back(paths_[index]);
    ++index;
  }
}

const PrefetchOpener::Read* PrefetchOpener::peekNext(const std::string& path) {
  if (!taken_.holds(taken_.first)) {
    std::unique_lock lock = pool_.lockSpinning();
    pool_.rethrowFailure();
    // The files served since the last take free their places in the window.
    served_ = taken_.first;
    if (served_ >= paths_.size() || paths_[served_] != path) {
      wakeAWorkerIfWorthIt();
      return nullptr;
    }
    Slot& slot = slotOf(served_);
    // One more reading thread helps only while a claim's worth of listed paths waits that no
    // thread has claimed: when the threads claim every path as soon as the walk lists it, the
    // walk sets the pace (a tree of many folders and few files), and a thread started then
    // would wait for paths.
    pool_.userFound(!slot.ready, paths_.size() >= claimed_ + claimBatch());
    // While its file is not ready, the reader reads the next few files nobody has taken yet,
    // its own first when nobody has: sleeping and being woken again would cost more than the
    // reads. The reader's own reads tell as well as the workers' whether the disk keeps reads
    // waiting. But while a worker reads its file and the pool may still grow on a spare
    // processor, the reader waits for that file and the pool grows instead: reading later files
    // would keep the reader, whose pace is the scan's, from the files that are ready meanwhile.
    const bool helpLater = !pool_.mayGrowOnASpareProcessor();
    while (!slot.ready && (claimed_ <= served_ || helpLater) && claimable())
      readNextFew(lock, readerRoom_);
    if (!slot.ready) {
      readerWaiting_ = true;
      pool_.waitForHandOver(lock, [&] { return slot.ready; });
      readerWaiting_ = false;
    }
    take();
    wakeAWorkerIfWorthIt();
  } else if (taken_.path(taken_.first) != path) {
    return nullptr;
  }
  return &taken_.results[taken_.next];
}

void PrefetchOpener::moveOn() {
  ++taken_.next;
  ++taken_.first;
}

const PrefetchOpener::Read* PrefetchOpener::nextRead(const std::string& path) {
  const Read* read = peekNext(path);
  if (read != nullptr) moveOn();
  return read;
}

const MadeAhead* PrefetchOpener::takeMadeAhead(const std::string& path) {
  const Read* read = peekNext(path);
  if (read == nullptr || !read->madeAhead) return nullptr;
  moveOn();
  return &read->made;
}

OpenedFile PrefetchOpener::open(const std::string& path) {
  const Read* read = nextRead(path);
  return read ? serve(*read, path) : real_.open(path);
}

HeadRead PrefetchOpener::readHead(const std::string& path, std::span<std::uint8_t> head) {
  const Read* read = nextRead(path);
  // A head longer than the one read ahead of a file that goes on past it is read anew.
  if (read == nullptr || (!read->failure && read->read.outcome == OpenOutcome::Opened &&
                          head.size() > read->read.bytes && read->read.size > read->read.bytes))
    return real_.readHead(path, head);
  if (read->failure) std::rethrow_exception(read->failure);
  HeadRead result = read->read;
  result.bytes = std::min(result.bytes, head.size());
  std::copy_n(read->head.begin(), result.bytes, head.begin());
  return result;
}

}  // namespace grimlode
