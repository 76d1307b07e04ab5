// Reads the files of a path list ahead of their use on a small pool of threads, each file opened
// once and read once up to a bounded prefix, and serves them in list order. Only a window of
// files is held in memory ahead of the reader, so memory stays bounded however long the list.
// Given a wait counter, the pool starts with one thread and grows while reads wait for the
// device.
// Threads are woken in batches and only as many as have files to take, the reader takes the
// files that are ready in one hand-over and serves them without the lock, and it reads a file
// itself rather than wait for a worker to pick it up, so hand-overs cost little even on a busy
// machine.
//
// Every wait is a std::condition_variable wait on the one mutex with a predicate that the stop
// also satisfies. No stop tokens, semaphores or atomic waits: in MinGW's libstdc++ 12 those rest
// on an atomic wait/notify fallback that can lose a wake-up, which hung the workers at shutdown.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_access.h"
#include "core/prefixed_file.h"
#include "readahead/growing_threads.h"
#include "readahead/path_list.h"
#include "readahead/pool_growth.h"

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
  ~PrefetchOpener() override;
  PrefetchOpener(const PrefetchOpener&) = delete;
  PrefetchOpener& operator=(const PrefetchOpener&) = delete;

  // Appends a path to the list; may be called from another thread while files are served.
  void add(std::string_view path);
  // The same for several paths at once: one hand-over for the lot.
  void add(std::span<const std::string> paths);
  // Says that the list is complete.
  void finish();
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
  // the outcome the real open had. Any other path is opened by the real opener.
  OpenedFile open(const std::string& path) override;

 private:
  struct Slot {
    bool ready = false;
    PrefetchedOpen result;
  };
  // Files the reader has taken from the window with their paths; only the reader touches it.
  struct Taken {
    std::size_t first = 0;  // list index of the first file still held
    std::size_t next = 0;   // its place in results
    std::vector<PrefetchedOpen> results;
    std::string pathBytes;
    std::vector<std::size_t> pathEnds;  // end of each path in pathBytes

    std::size_t end() const { return first + (results.size() - next); }
    bool holds(std::size_t index) const { return index >= first && index < end(); }
    std::string_view path(std::size_t index) const;
  };

  void work();
  bool claimable() const;
  void wakeWorkersIfWorthIt();
  // Moves the reader's file and the ready ones after it to taken_; the lock is held.
  void take();
  Slot& slotOf(std::size_t index) { return window_[index % window_.size()]; }

  FileOpener& real_;
  const std::size_t prefixBytes_;
  mutable std::mutex mutex_;
  std::condition_variable workAvailable_;  // workers wait here
  std::condition_variable readerWakes_;    // the reader waits here for a file or a path
  PathList paths_;
  std::vector<Slot> window_;  // results of the paths served_ .. served_ + window - 1
  std::size_t served_ = 0;    // paths served as the workers know it: taken_ still counts
  std::size_t claimed_ = 0;   // paths taken by a worker or by the reader
  std::size_t idleWorkers_ = 0;
  bool readerWaiting_ = false;
  std::size_t pathWanted_ = 0;  // the list size the reader waits for
  bool finished_ = false;       // no more paths will be added
  bool stopping_ = false;       // set by the destructor: workers leave their loop
  // Started under the mutex, and never once stopping_ is set; joined by the destructor
  // before the rest is destroyed.
  GrowingThreads workers_;
  Taken taken_;
};

}  // namespace grimlode
