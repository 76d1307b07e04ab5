// Reads the files of a path list ahead of their use on a small pool of threads, each file opened
// once and read once up to a bounded prefix, and serves them in list order. Only a window of
// files is held in memory ahead of the reader, so memory stays bounded however long the list.
// Given a wait counter, the pool starts with one thread and grows while reads wait for the
// device.
// Threads are woken in batches and only as many as have files to take, the reader takes the
// files that are ready in one hand-over and serves them without the lock, and it reads a file
// itself rather than wait for a worker to pick it up, so hand-overs cost little even on a busy
// machine.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_access.h"
#include "core/prefixed_file.h"
#include "readahead/path_list.h"
#include "readahead/pool_growth.h"
#include "readahead/worker_pool.h"

namespace grimlode {

struct PrefetchOptions {
  unsigned threads = 2;
  std::size_t window = 256;  // files read ahead of the one being served
  std::size_t prefixBytes = kDefaultPrefixBytes;
  // With it, one reading thread starts, and more (up to `threads`) while reads wait for the
  // device; without it, all start at once.
  ThreadWaitCounter waits = nullptr;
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
  // path, waitForPath and open are called by one reader thread.
  std::string path(std::size_t index) const;
  // Reading threads started so far.
  unsigned threads() const;

  enum class Wait { Ready, End, Pending };
  // Waits up to timeout for the list to reach index + 1 paths: Ready when it has, End when it
  // is complete without it (index < 0 asks for the end of the list), Pending on timeout.
  Wait waitForPath(std::ptrdiff_t index, std::chrono::milliseconds timeout);

  // The next path of the list is served from its read-ahead (waiting for it if need be), with
  // the outcome the real open had, or what the real open threw. Any other path is opened by the
  // real opener. A failure of a reading thread comes out here too.
  OpenedFile open(const std::string& path) override;

 private:
  // A file read ahead: the real open's outcome and prefix, or what it threw.
  struct Read {
    PrefetchedOpen opened;
    std::exception_ptr failure;

    OpenedFile serve() const;
  };
  struct Slot {
    bool ready = false;
    Read result;
  };
  // Files the reader has taken from the window with their paths; only the reader touches it.
  struct Taken {
    std::size_t first = 0;  // list index of the first file still held
    std::size_t next = 0;   // its place in results
    std::vector<Read> results;
    std::string pathBytes;
    std::vector<std::size_t> pathEnds;  // end of each path in pathBytes

    std::size_t end() const { return first + (results.size() - next); }
    bool holds(std::size_t index) const { return index >= first && index < end(); }
    std::string_view path(std::size_t index) const;
  };

  Read readFile(const std::string& path);
  // A reading thread: reads the next few files nobody has taken at a time, or waits for some.
  void readAhead(std::unique_lock<std::mutex>& lock);
  bool claimable() const;
  void wakeWorkersIfWorthIt();
  // Moves the reader's file and the ready ones after it to taken_; the lock is held.
  void take();
  Slot& slotOf(std::size_t index) { return window_[index % window_.size()]; }

  FileOpener& real_;
  const std::size_t prefixBytes_;
  std::condition_variable pathsAdded_;  // the reader waits here for a path; for a file, in pool_
  PathList paths_;
  std::vector<Slot> window_;  // results of the paths served_ .. served_ + window - 1
  std::size_t served_ = 0;    // paths served as the workers know it: taken_ still counts
  std::size_t claimed_ = 0;   // paths taken by a worker or by the reader
  bool readerWaiting_ = false;
  std::size_t pathWanted_ = 0;      // the list size the reader waits for
  bool finished_ = false;           // no more paths will be added
  std::exception_ptr listFailure_;  // why the list ended, when its maker failed
  Taken taken_;
  WorkerPool pool_;  // last: its threads are joined before the rest is destroyed
};

}  // namespace grimlode
