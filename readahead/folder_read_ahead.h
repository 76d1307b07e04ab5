// The command line's walk: folders listed and their files read ahead on a pool of threads, a
// thread reading the files of the folder it listed, all handed out in the sequential walk's
// order (docs/design.md, "The command line's scan").
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/file_access.h"
#include "core/folder_scan.h"
#include "core/prefixed_file.h"
#include "readahead/made_ahead.h"
#include "readahead/pool_growth.h"
#include "readahead/spare_processors.h"
#include "readahead/worker_pool.h"

namespace grimlode {

struct FolderReadOptions {
  unsigned threads = 2;  // at most this many threads list and read beside the reader
  // Files read ahead and not yet taken by the reader, beyond which the threads read no more
  // ahead (except in the folder the reader is in) and list no more folders.
  std::size_t window = 65536;
  // Folders listed and not yet entered by the reader, beyond which no more are listed.
  std::size_t foldersAhead = 4096;
  std::size_t prefixBytes = kDefaultPrefixBytes;
  // With it, one thread starts, and more (up to `threads`) while listings and reads wait for
  // the device, or at once while work waits that no thread has taken and a processor of
  // `processors` is spare; without it, all start at once.
  ThreadWaitCounter waits = nullptr;
  ProcessorShare processors = {};
  // What the threads make of each file that opens, for the reader to take instead of opening it.
  MakeAhead makeAhead = {};
};

// A file as a thread read it ahead: the head read's outcome, head and size, or what it threw;
// or what makeAhead made of it (then the head is not kept).
struct FileReadAhead {
  HeadRead read;
  std::vector<std::uint8_t> head;
  std::exception_ptr failure;
  bool madeAhead = false;
  MadeAhead made;
};

class FolderReadAhead {
 public:
  // lister and files must allow calls from several threads at once and outlive this object.
  // folder ends with the lister's separator; lowerMask is in small letters.
  FolderReadAhead(FolderLister& lister, FileOpener& files, std::string folder,
                  std::string lowerMask, FolderReadOptions options = {});
  // Stops the threads (each sees it before its next file or folder) and joins them.
  ~FolderReadAhead();
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  struct Step {
    enum class Kind { Found, UnreadableFolder };
    Kind kind = Kind::Found;
    std::string path;  // the found file, or the folder (with its separator) that cannot be listed
    // The found file as read ahead, valid until the next step; null when it was not read ahead
    // (the reader came to it first): the reader opens it itself.
    const FileReadAhead* read = nullptr;
  };
  // The next step in the sequential walk's order; false once the whole tree is walked. Only one
  // thread (the reader) may call it. What the lister throws comes out here, where the
  // sequential walk would have thrown it, and so does a failure of a thread.
  // `waiting` is called about ten times a second while the reader waits.
  template <class Waiting>
  bool next(Step& step, Waiting waiting) {
    waiting_ = [&] { waiting(); };
    const bool more = nextStep(step);
    waiting_ = nullptr;
    return more;
  }
  bool next(Step& step) { return nextStep(step); }

  // Waits until every folder has been listed, listing the rest on this thread meanwhile: the
  // files found in the whole tree. Throws the first failure of the walk in its order, if any.
  // On the reader's thread.
  template <class Waiting>
  std::size_t waitForListingEnd(Waiting waiting) {
    waiting_ = [&] { waiting(); };
    const std::size_t found = listAll();
    waiting_ = nullptr;
    return found;
  }
  // Whether every folder has been listed without a failure; from any thread.
  bool listingDone() const { return listingDone_.load(std::memory_order_acquire); }
  // Says that the reader will soon wait for the listing's end: folders are listed from then on
  // without the bounds.
  void awaitListingEnd();
  // Files found so far, in any order; from any thread.
  std::size_t found() const { return found_.load(std::memory_order_relaxed); }
  // Threads started so far.
  unsigned threads() const { return pool_.threads(); }

 private:
  struct Folder;
  struct Entry {
    std::uint32_t offset, length;  // of its name in the folder's names
    std::uint32_t index;           // into subFolders, or into files
    bool isFolder;
  };
  struct Folder {
    enum class State : std::uint8_t { Pending, Listing, Listed };
    // Set under the lock; Listed is read without it by the reader (with acquire).
    std::atomic<State> state = State::Pending;
    bool readable = true;
    bool listedAhead = false;  // listed by a thread: it counts against the bound until entered
    // A thread reads its files next, and claims its last file itself (so it learns, without a
    // look at a folder that may be gone, that it is done); the others may claim the files
    // before it, the reader none.
    std::atomic<bool> owned = false;
    std::string path;  // ends with the separator
    // Its place in the walk's order: the index of its entry in each folder on the way down from
    // the top folder, four bytes each, highest byte first. A file's place is its folder's and
    // its own entry's index, so that places of folders and files compare as the walk comes to
    // them.
    std::string place;
    std::exception_ptr failure;  // thrown by the lister; rethrown on the reader's thread
    std::string names;
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<Folder>> subFolders;
    std::uint32_t nextPending = 0;  // its first sub-folder that nobody lists yet
    std::uint32_t fileCount = 0;
    std::vector<std::uint32_t> fileEntries;  // the entry of each file
    // Made with its listing: each file's read, and whether it is done (stored with release by
    // the thread that claimed it, once read).
    std::vector<FileReadAhead> files;
    std::vector<std::atomic<std::uint8_t>> ready;
    std::atomic<std::uint32_t> nextUnclaimed = 0;  // its first file that nobody reads yet
  };
  // A folder the reader is in; only the reader touches frames.
  struct Frame {
    Folder* folder;
    std::size_t nextEntry = 0;
  };
  // What one thread keeps from item to item: the folder it owns, open when it listed it itself,
  // and room.
  struct Room {
    Folder* own = nullptr;
    std::unique_ptr<FolderListing> listing;  // own's, or one to close
    std::vector<std::uint8_t> scratch;
    std::string path;
    std::unique_ptr<PrefixedFile> file;
  };
  // What a folder the reader has left holds, to be freed by a pool thread.
  struct Left {
    std::vector<Entry> entries;
    std::string names;
    std::vector<std::unique_ptr<Folder>> subFolders;
    std::vector<FileReadAhead> files;
    std::vector<std::atomic<std::uint8_t>> ready;
    std::vector<std::uint32_t> fileEntries;
  };
  // Folders by a place in the walk's order: those with sub-folders nobody lists yet, under the
  // place of the first of them; the listed ones with files nobody reads yet, under the place of
  // the first of those.
  using Places = std::map<std::string, Folder*>;

  bool nextStep(Step& step);
  std::size_t listAll();
  // A pool thread: reads the next files of the folder it owns, or of the first folder in the
  // walk's order that has files nobody reads, or lists the next folder, or waits for either.
  void work(std::unique_lock<std::mutex>& lock);
  // The first folder with unread files, when nobody owns it and a thread may take it: with room
  // in the window, or when the reader is in it.
  Folder* firstUnowned() const;
  // Whether a thread may read files of any folder, for the window has room.
  bool mayHelp() const;
  bool mayList() const;
  bool hasWork() const { return firstUnowned() != nullptr || mayList() || mayHelp(); }
  // The thread gives up the folder it owns: the other threads and the reader may take its files.
  void release(Room& room);
  // Claims up to `count` of folder's next unread files, without its last one when leaveLast;
  // false when there is none to claim. Without the lock. Whoever claims the last file takes
  // the folder off the readable ones (claimedLast), before marking anything done.
  bool claim(Folder& folder, std::uint32_t count, bool leaveLast, std::uint32_t& first,
             std::uint32_t& last);
  void claimedLast(Folder& folder);  // under the lock
  // The owner reads its folder's files outside the lock, a few claims at a time, while the
  // window has room, through its open folder when it listed it.
  void readOwn(std::unique_lock<std::mutex>& lock, Room& room);
  // Another thread claims the next few files of folder, leaving its last to its owner, and reads
  // them outside the lock.
  void readSome(std::unique_lock<std::mutex>& lock, Folder& folder, Room& room);
  // Reads the claimed files [first, last) of folder, then marks them done; without the lock.
  void readFiles(Folder& folder, std::uint32_t first, std::uint32_t last, Room& room, bool open);
  void markDone(Folder& folder, std::uint32_t first, std::uint32_t last);
  void readFile(Folder& folder, const Entry& entry, FileReadAhead& into, Room& room, bool open);
  // Tells the reader that files [first, last) of folder are done, when it waits for one.
  void tellReader(const Folder& folder, std::uint32_t first, std::uint32_t last);
  // Takes the first pending folder in the walk's order (there must be one) and lists it.
  void listFirstPending(std::unique_lock<std::mutex>& lock, Room& room, bool keepsOpen);
  // Lists folder outside the lock and publishes it; with keepsOpen the thread owns it and keeps
  // it open in room.
  void listTaken(std::unique_lock<std::mutex>& lock, Folder& folder, Room& room, bool keepsOpen);
  Folder& takePending(Places::iterator first);
  void takePending(Folder& parent, std::uint32_t index);
  // The reader: waits for folder to be listed, or lists it itself; then enters it.
  // index: its place among parent's sub-folders.
  Folder& enter(Folder& folder, Folder* parent, std::uint32_t index,
                std::unique_lock<std::mutex>& lock);
  // The same for a folder already listed, without the lock.
  Folder& enterListed(Folder& folder);
  // The reader's wait, about ten times a second telling `waiting_`; a thread's failure ends it.
  template <class Ready>
  void readerWait(std::unique_lock<std::mutex>& lock, Ready ready);
  // Leaves the reader's innermost folder; what it holds goes to readerLeft_.
  void leave();
  // The reader hands the folders it left to the pool threads to free; under the lock.
  void handOverLeft();
  // A pool thread frees them outside the lock.
  void freeLeft(std::unique_lock<std::mutex>& lock);
  void wakeIfWorthIt();
  void growIfBehind();
  // Closes what room holds open outside the lock.
  static void closeOutsideLock(std::unique_lock<std::mutex>& lock, Room& room);

  FolderLister& lister_;
  FileOpener& files_;
  const std::string lowerMask_;
  const std::size_t window_;
  const std::size_t foldersAhead_;
  const std::size_t prefixBytes_;
  const MakeAhead makeAhead_;

  Folder root_;
  bool started_ = false;   // the top folder has been entered
  bool rootTold_ = false;  // and the reader told whether it could be listed
  Room readerRoom_;  // for the folders the reader lists itself
  std::vector<Frame> frames_;
  FileReadAhead served_;  // the reader's current file, swapped out of its folder
  std::function<void()> waiting_;

  // Under the pool's mutex.
  Places pending_;
  Places readable_;
  std::vector<FileReadAhead> spareReads_;  // of folders left, kept with their room
  std::vector<Left> left_;                 // to be freed by a pool thread
  // Files claimed by a thread and not yet taken by the reader; changed without the lock.
  std::atomic<std::size_t> inFlight_ = 0;
  std::size_t ahead_ = 0;      // folders listed ahead and not yet entered by the reader
  std::size_t unlisted_ = 1;   // folders pending or being listed
  bool listingAwaited_ = false;
  // The reader's folder: its files are read whatever the window. Written by the reader alone.
  std::atomic<Folder*> readerIn_ = nullptr;
  std::size_t enteredUntold_ = 0;  // folders the reader entered without the lock: still ahead_
  std::vector<FileReadAhead> readerSpare_;  // of the folders the reader left, for spareReads_
  std::vector<Left> readerLeft_;            // the folders it left, for left_
  // What the reader waits for: a folder's listing, a file of it, or the listing's end.
  std::atomic<bool> readerWaits_ = false;  // set under the lock, read without it
  // Set by the reader under the lock before readerWaits_; read by the threads without it.
  std::atomic<const Folder*> readerWantsFolder_ = nullptr;
  std::atomic<std::uint32_t> readerWantsFile_ = UINT32_MAX;  // or the folder's listing
  std::size_t takenUntold_ = 0;  // files the reader took and has not yet taken off inFlight_
  std::exception_ptr firstFailure_;  // of the walk, the first in its order
  std::string firstFailurePlace_;
  std::condition_variable readerWakes_;
  std::atomic<std::size_t> found_ = 0;
  std::atomic<bool> listingDone_ = false;
  std::atomic<bool> stop_ = false;
  WorkerPool pool_;  // last: its threads are joined before the rest is destroyed
};

}  // namespace grimlode
