// Reads the files of a path list ahead of their use on a small pool of threads, each opened once
// and read up to a bounded prefix, and serves them in list order (docs/design.md tells how).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_access.h"
#include "core/prefixed_file.h"
#include "readahead/made_ahead.h"
#include "readahead/path_list.h"
#include "readahead/pool_growth.h"
#include "readahead/spare_processors.h"
#include "readahead/worker_pool.h"

namespace grimlode {

struct PrefetchOptions {
  unsigned threads = 2;
  std::size_t window = 1024;  // files read ahead of the one being served
  std::size_t prefixBytes = kDefaultPrefixBytes;
  // With it, one reading thread starts, and more (up to `threads`) while reads wait for the
  // device; without it, all start at once.
  ThreadWaitCounter waits = nullptr;
  // With it, one more reading thread also starts each time the reader keeps finding the file
  // it opens not read yet, while its share of the spare processors lasts.
  ProcessorShare processors = {};
  // With it, the reading threads also make something of the files they read that open, while
  // they keep well ahead of the reader, which then takes that instead of opening the file
  // (takeMadeAhead).
  MakeAhead makeAhead = {};
  // With it, the reading threads make something of every file that opens, however little ahead
  // of the reader they are: for a maker whose work would set the reader's pace.
  bool makesEveryFile = false;
};

class PrefetchOpener : public FileOpener {
 public:
  // real must allow open() from several threads at once and outlive this object.
  explicit PrefetchOpener(FileOpener& real, PrefetchOptions options = {});

  // Appends a path to the list; may be called from another thread while files are served.
  void add(std::string_view path);
  // The same for several paths at once: one hand-over for the lot.
  void add(std::span<const std::string> paths);
  // Says that the list is complete. With a failure, the list ends where its maker failed:
  // waitForPath throws the failure where it would have said End, also after a later finish().
  void finish(std::exception_ptr failure = nullptr);
  std::size_t size() const;
  // Whether the reader waits for the list to grow now (waitForPath), or the last reading
  // thread that ran out of files did so for want of paths, with room in the window; from any
  // thread.
  bool awaitsPaths() const;
  // path, waitForPath and open are called by one reader thread.
  std::string path(std::size_t index) const;
  // The same into out, whose room is kept from path to path.
  void path(std::size_t index, std::string& out) const;
  // Reading threads started so far.
  unsigned threads() const;
  // Stops the reading threads and leaves the path list and the window to the process's end
  // (leaveToProcessEnd), for a program that ends with its scan; nothing is served after it.
  void leaveMemoryToProcessEnd();
  // Whether the reader waits now, for a path or for a worker's read.
  bool readerWaits() const;

  enum class Wait { Ready, End, Pending };
  // Waits up to timeout for the list to reach index + 1 paths: Ready when it has, End when it
  // is complete without it (index < 0 asks for the end of the list), Pending on timeout.
  Wait waitForPath(std::ptrdiff_t index, std::chrono::milliseconds timeout);

  // The next path of the list is served from its read-ahead (waiting for it if need be), with
  // the outcome the real read had, or what the real read threw. Any other path is opened by
  // the real opener. A failure of a reading thread comes out here too.
  OpenedFile open(const std::string& path) override;
  // The same for a read of the head alone.
  HeadRead readHead(const std::string& path, std::span<std::uint8_t> head) override;
  // When path is the next path of the list (waiting for its read if need be) and a reading
  // thread made something of its file: that, valid until the next file is served, with the list
  // moved past it as if the file had been opened. Otherwise null, and the file is still to be
  // opened.
  const MadeAhead* takeMadeAhead(const std::string& path);

 private:
  // A file read ahead: the real read's outcome, head and size, or what it threw. The head's
  // room passes between the slots, the workers and the reader and only grows, so reading ahead
  // allocates next to nothing per file: the file served is made by the reader, which frees it
  // too.
  struct Read {
    HeadRead read;
    std::vector<std::uint8_t> head;
    std::exception_ptr failure;
    bool madeAhead = false;  // `made` holds what makeAhead made of the file
    MadeAhead made;
  };
  struct Slot {
    bool ready = false;
    Read result;
  };
  // Files the reader has taken from the window with their paths; only the reader touches it.
  // The paths are views of the list's bytes, which never move.
  struct Taken {
    std::size_t first = 0;  // list index of the first file still held
    std::size_t next = 0;   // its place in results and paths
    std::size_t count = 0;  // files held in results (whose room stays for the next take)
    std::vector<Read> results;
    std::vector<std::string_view> paths;

    std::size_t end() const { return first + (count - next); }
    bool holds(std::size_t index) const { return index >= first && index < end(); }
    std::string_view path(std::size_t index) const { return paths[next + (index - first)]; }
  };

  // What one thread's claims use, kept from claim to claim with its room: the claim's paths
  // and results, the room a head is read into, and the path being read. Owned by the thread's
  // loop, not thread_local: under Wine, MinGW's destructors of thread_local objects crashed
  // threads that ended while others ran (a pool ends with every scan of the window program).
  struct ClaimRoom {
    std::vector<std::string_view> paths;
    std::vector<Read> results;
    std::vector<std::uint8_t> scratch;
    std::string path;
    std::optional<PrefixedFile> madeFrom;  // the file given to makeAhead, refilled file by file
  };

  // Reads the head of path into `into` through the room's scratch, or keeps what the read threw
  // there; with `make`, also makes what makeAhead makes of a file that opens.
  void readFile(const std::string& path, Read& into, bool make, ClaimRoom& room);
  // The file served for path (which is not the next one's when the real open throws).
  OpenedFile serve(const Read& read, const std::string& path);
  // The read-ahead of path when it is the next path of the list, waiting for it if need be;
  // null for any other path. nextRead also moves the list past it, as moveOn does after a peek.
  const Read* peekNext(const std::string& path);
  const Read* nextRead(const std::string& path);
  void moveOn();
  // Claims the next few files nobody has taken (at least one must be claimable), reads them
  // outside the lock and puts them in their slots.
  void readNextFew(std::unique_lock<std::mutex>& lock, ClaimRoom& room);
  // A reading thread: reads the next few files nobody has taken at a time, or waits for some.
  void readAhead(std::unique_lock<std::mutex>& lock);
  bool claimable() const;
  // Files a claim takes now.
  std::size_t claimBatch() const;
  // Wakes an idle worker when enough files wait to be read: as many as the claims given, or
  // as many as worth a wake-up by the walk or the reader.
  void wakeAWorkerIfWorthIt(std::size_t claimsWorthIt);
  void wakeAWorkerIfWorthIt();
  // Moves the reader's file and the ready ones after it to taken_; the lock is held.
  void take();
  Slot& slotOf(std::size_t index) { return window_[index % window_.size()]; }

  FileOpener& real_;
  const std::size_t prefixBytes_;
  const MakeAhead makeAhead_;
  const bool makesEveryFile_;
  std::condition_variable pathsAdded_;  // the reader waits here for a path; for a file, in pool_
  PathList paths_;
  std::vector<Slot> window_;  // results of the paths served_ .. served_ + window - 1
  std::size_t served_ = 0;    // paths served as the workers know it: taken_ still counts
  std::size_t claimed_ = 0;   // paths taken by a worker or by the reader
  bool readerWaiting_ = false;
  std::size_t pathWanted_ = 0;  // the list size the reader waits for
  bool finished_ = false;       // no more paths will be added
  // What other threads may ask without the lock: paths_.size(), and whether the reader waits
  // in waitForPath or a reading thread waits for paths.
  std::atomic<std::size_t> listed_ = 0;
  std::atomic<bool> awaitingPaths_ = false;
  std::atomic<bool> readingAwaitsPaths_ = false;
  std::exception_ptr listFailure_;  // why the list ended, when its maker failed
  Taken taken_;
  // The reader's own claims, kept with their room.
  ClaimRoom readerRoom_;
  WorkerPool pool_;  // last: its threads are joined before the rest is destroyed
};

}  // namespace grimlode
