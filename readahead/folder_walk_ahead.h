// The folder walk of scanFolder with the folders listed ahead on a small pool of threads, its steps
// still in the sequential walk's order (docs/design.md, "The command line's scan").
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/folder_scan.h"
#include "readahead/pool_growth.h"
#include "readahead/worker_pool.h"

namespace grimlode {

struct WalkAheadOptions {
  unsigned threads = 4;  // listing threads beside the walking one; 0 lists on the walk
  // Folders being listed or listed ahead of the walk (at least 1).
  std::size_t listingsAhead = 1024;
  // Entries (found files and sub-folders) of the folders listed ahead, beyond which the pool
  // lists no more folders ahead: a few thousand folders of a few entries each, or a few dozen
  // of a few hundred, hold about as much.
  std::size_t entriesAhead = 16384;
  // With it, no listing thread starts at first, and one more (up to `threads`) each time the
  // listings keep waiting for the device; without it, all start at once.
  ThreadWaitCounter waits = nullptr;
  // With it, one more listing thread also starts each time the walk keeps coming to folders not
  // listed yet while its user waits for it (walkAwaited), while its share of the spare
  // processors lasts.
  ProcessorShare processors = {};
  // Whether the walk's user needs the walk to go faster now; without it, always. A walk well
  // ahead of its user gains nothing from listing threads of its own.
  std::function<bool()> walkAwaited = {};
  // Whether the walk, when a listing thread is listing the folder it comes to, lists the next
  // pending folders itself meanwhile (under the same bounds) instead of sleeping until it is
  // listed.
  bool listsWhileWaiting = false;
};

class FolderWalkAhead {
 public:
  // lister must allow open() from several threads at once and outlive this object. folder ends
  // with the lister's separator; lowerMask is in small letters.
  FolderWalkAhead(FolderLister& lister, std::string folder, std::string lowerMask,
                  WalkAheadOptions options = {});

  struct Step {
    enum class Kind { Found, UnreadableFolder };
    Kind kind = Kind::Found;
    std::string path;  // the found file, or the folder (with its separator) that cannot be listed
  };
  // The walk's next step in the sequential walk's order; false once the whole tree is walked.
  // Only one thread may call it. What the lister throws comes out here, where the sequential
  // walk would have thrown it, and so does a failure of a listing thread; the walk is over then.
  bool next(Step& step);
  // Listing threads started so far.
  unsigned threads();

 private:
  struct Listing;
  struct SubFolder {
    enum class State : std::uint8_t { Pending, Taken, Listed };
    State state = State::Pending;
    bool listedAhead = false;  // listed by the pool: it counts against the bound until entered
    std::uint32_t entry = 0;   // its entry in the parent listing
    std::unique_ptr<Listing> listing;  // once Listed; freed when the walk leaves it
  };
  struct Entry {
    std::string name;
    std::uint32_t subFolder;  // index into subFolders, or kFile
  };
  static constexpr std::uint32_t kFile = UINT32_MAX;
  struct Listing {
    std::string folder;  // ends with the separator
    // Its place in the walk's order: the index of each folder on the way down from the top
    // folder, four bytes each, highest byte first, so that places compare as the walk comes to
    // them.
    std::string place;
    bool readable = true;
    std::exception_ptr failure;  // thrown by the lister; rethrown on the walking thread
    std::vector<Entry> entries;
    std::vector<SubFolder> subFolders;
    std::uint32_t nextPending = 0;  // its first sub-folder that nobody lists yet
  };
  // A folder the walk is in; only the walking thread touches frames.
  struct Frame {
    SubFolder* holder;
    Listing* listing;
    bool enteredListed;  // the folder was listed when the walk came to it
    std::size_t nextEntry = 0;
  };
  // Pending folders are found by the listings that hold them: each listing with sub-folders
  // that nobody lists yet, under the place of the first of them, so that the first entry is
  // the first pending folder in the walk's order. Looking for it through the listings held
  // ahead took every listing thread a search under the mutex for each folder.
  using PendingListings = std::map<std::string, Listing*>;

  // Lists folder into `listing` (a spare one, whose room is kept, or a new one when null).
  std::unique_ptr<Listing> list(const std::string& folder, std::unique_ptr<Listing> listing) const;
  // A listing the walk has left, for a later folder: under the mutex.
  std::unique_ptr<Listing> takeSpareListing();
  // Gives the listings the walk has left since it last held the mutex to the spare ones.
  void keepLeftListings();
  // A listing thread: lists the next folder the walk will reach, one at a time, or waits for one.
  void listAhead(std::unique_lock<std::mutex>& lock);
  // Takes the first pending folder in the walk's order (there must be one) and lists it ahead,
  // unless the walk has come to it meanwhile; by a listing thread or by the walk while it waits.
  void listFirstPending(std::unique_lock<std::mutex>& lock);
  // Takes the first pending folder in the walk's order (there must be one), or the pending
  // sub-folder `index` of `parent`, which must be its first pending one; returns its parent.
  Listing& takePending(PendingListings::iterator first);
  void takePending(Listing& parent, std::uint32_t index);
  // Adds a listing whose sub-folders nobody lists yet to the pending ones.
  void addPending(Listing& listing);
  void publish(SubFolder& subFolder, std::unique_ptr<Listing> listing);
  // Waits for the folder's listing (or lists it) and makes it the walk's innermost folder
  // when it could be listed. With tellsPool, whether it was listed already tells the pool
  // whether it keeps ahead of the walk.
  // parent holds it; none for the top folder.
  Listing& enter(SubFolder& subFolder, const std::string& path, Listing* parent, bool tellsPool,
                 std::unique_lock<std::mutex>& lock);
  // Whether the walk's user needs it to go faster now (asked without the mutex).
  bool walkAwaited() const { return !walkAwaited_ || walkAwaited_(); }
  // Wakes an idle thread when there is a folder to list and room for a few under the bound.
  void moreWork();
  // Whether an idle thread is worth waking: a folder waits to be listed, and both bounds have
  // room for a sixteenth of them. A thread awake lists on while there is room for one.
  bool worthWaking() const {
    return !pending_.empty() && ahead_ + wakeRoom_ <= listingsAhead_ &&
           entriesAheadNow_ + entriesWakeRoom_ <= entriesAhead_;
  }
  // Whether the bounds leave room to list one more folder ahead.
  bool roomAhead() const { return ahead_ < listingsAhead_ && entriesAheadNow_ < entriesAhead_; }

  FolderLister& lister_;
  const std::string lowerMask_;
  const std::size_t listingsAhead_;
  const std::size_t entriesAhead_;
  // Room under the bounds that wakes an idle thread: a wake-up for each folder entered made the
  // walk and the listing threads take turns at the mutex for every folder.
  const std::size_t wakeRoom_;
  const std::size_t entriesWakeRoom_;
  const std::function<bool()> walkAwaited_;
  const bool listsWhileWaiting_;

  SubFolder root_;
  std::string rootFolder_;
  std::vector<Frame> frames_;  // the walk's position, outermost folder first
  bool started_ = false;
  std::size_t ahead_ = 0;            // folders taken by the pool and not yet entered by the walk
  std::size_t entriesAheadNow_ = 0;  // the entries of those that are listed
  PendingListings pending_;
  SubFolder* walkWaitsFor_ = nullptr;
  // Listings the walk has left, kept for later folders with their room: a listing freed on the
  // walk's thread went back to the listing thread's heap, under that heap's lock, while that
  // thread made its next listing there. Those left since the walk last held the mutex wait in
  // leftListings_ (only the walking thread touches it); the spare ones are under the mutex.
  std::vector<std::unique_ptr<Listing>> leftListings_;
  std::vector<std::unique_ptr<Listing>> spareListings_;
  WorkerPool pool_;  // last: its threads are joined before the rest is destroyed
};

// scanFolder with the folders listed ahead by a FolderWalkAhead: the same results, callbacks
// and count, in the same order, all called on the calling thread.
std::optional<std::size_t> scanFolderAhead(FolderLister& lister, std::string_view folderText,
                                           const ScanCallbacks& callbacks,
                                           WalkAheadOptions options = {},
                                           std::string_view mask = kOgfMask);

}  // namespace grimlode
