// The walk with folders listed ahead on a pool, against the sequential walk on generated trees
// in memory: the same found files and unreadable folders in the same order, each folder listed
// once, links never opened, a bound on what is listed ahead, and clean ends (a lister that
// throws, a walk left before its end).
#include "readahead/folder_walk_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/memory_folders.h"

namespace grimlode {
namespace {

using TreeLister = testing::MemoryFolders;

struct Shape {
  const char* name;
  int maxDepth;
  int maxSubFolders;  // in the top folder; up to this many in others, fewer further down
  int maxFiles;
  bool chain = false;  // the first sub-folder goes on to maxDepth, the others are leaves
};

// Fills lister with a random tree under folder: files that match in any letter case and files
// that do not, dot names, folder links (never listed: their targets are not in the map),
// empty folders and folders that cannot be listed, all mixed in the listing order.
void grow(TreeLister& lister, std::mt19937& random, const std::string& folder, int depth,
          const Shape& shape) {
  std::vector<FolderEntry> entries = {{".", true, false}, {"..", true, false}};
  const auto pick = [&](int below) { return static_cast<int>(random() % (below + 1)); };
  const int files = pick(shape.maxFiles);
  const char* endings[] = {".ogf", ".OGF", ".Ogf", ".txt", ".ogf.bak", ".og"};
  for (int i = 0; i < files; ++i)
    entries.push_back({"f" + std::to_string(i) + endings[random() % 6], false, false});
  if (random() % 4 == 0) entries.push_back({".hidden.ogf", false, false});
  if (random() % 5 == 0) entries.push_back({"link", true, true});
  int subFolders = 0;
  if (depth < shape.maxDepth)
    subFolders = shape.chain  ? 1 + pick(2)
                 : depth == 0 ? shape.maxSubFolders
                              : pick(shape.maxSubFolders / (depth + 1) + 1);
  for (int i = 0; i < subFolders; ++i) {
    const bool goesOn = shape.chain && i == 0;
    const std::string name = (!goesOn && random() % 9 == 0 ? ".d" : "d") + std::to_string(i);
    entries.push_back({name, true, false});
    if (!goesOn && random() % 8 == 0) continue;  // cannot be listed
    grow(lister, random, folder + name + "\\", goesOn || !shape.chain ? depth + 1 : shape.maxDepth,
         shape);
  }
  std::shuffle(entries.begin(), entries.end(), random);
  lister.folders[folder] = std::move(entries);
}

// Found files and unreadable folders in one sequence, as a front end sees them.
std::vector<std::string> events(FolderLister& lister, const std::string& root, bool ahead,
                                WalkAheadOptions options = {}) {
  std::vector<std::string> seen;
  ScanCallbacks callbacks;
  callbacks.found = [&](const std::string& path) { seen.push_back("found " + path); };
  callbacks.unreadableFolder = [&](const std::string& path) {
    seen.push_back("cannot list " + path);
  };
  const auto count = ahead ? scanFolderAhead(lister, root, callbacks, options)
                           : scanFolder(lister, root, callbacks);
  seen.push_back(count ? "count " + std::to_string(*count) : "no count");
  return seen;
}

TEST(FolderWalkAheadTest, GivesTheSequentialWalksStepsOnAGeneratedTree) {
  // One tree of four parts, each with its own shape: a pool is started once per walk, and
  // starting threads is what costs most under Wine.
  const Shape shapes[] = {
      {"bushy", 3, 8, 5},
      {"deep", 20, 0, 3, true},
      {"wide", 1, 60, 3},
      {"empty", 3, 5, 0},
  };
  TreeLister lister;
  std::vector<FolderEntry>& top = lister.folders["C:\\m\\"];
  for (const Shape& shape : shapes) {
    std::mt19937 random(static_cast<unsigned>(shape.maxDepth * 1000 + shape.maxSubFolders));
    grow(lister, random, "C:\\m\\" + std::string(shape.name) + "\\", 0, shape);
    top.push_back({"f-" + std::string(shape.name) + ".ogf", false, false});
    top.push_back({shape.name, true, false});
  }
  const auto expected = events(lister, "C:\\m", false);
  const auto listedOnce = lister.opens();
  ASSERT_GT(expected.size(), 100u);
  ASSERT_GT(listedOnce.size(), 100u);
  for (const auto& [folder, count] : listedOnce)
    ASSERT_EQ(folder.find("link"), std::string::npos) << "a link was followed: " << folder;

  const WalkAheadOptions options[] = {
      {.threads = 0, .listingsAhead = 1},
      {.threads = 1, .listingsAhead = 1},
      {.threads = 2, .listingsAhead = 3},
      {.threads = 4, .listingsAhead = 64},
      {.threads = 1, .listingsAhead = 1, .listsWhileWaiting = true},
      {.threads = 1, .listingsAhead = 64, .listsWhileWaiting = true},
      {.threads = 4, .listingsAhead = 3, .listsWhileWaiting = true},
  };
  for (const WalkAheadOptions& option : options) {
    lister.forgetOpens();
    EXPECT_EQ(events(lister, "C:\\m", true, option), expected)
        << option.threads << " threads, " << option.listingsAhead << " ahead"
        << (option.listsWhileWaiting ? ", the walk listing while it waits" : "");
    EXPECT_EQ(lister.opens(), listedOnce) << "each folder listed once";
  }
}

TEST(FolderWalkAheadTest, EmptyTextMissingRootAndTrailingSeparator) {
  TreeLister lister;
  lister.folders["r\\"] = {{"a.ogf", false, false}, {"s", true, false}};
  lister.folders["r\\s\\"] = {{"b.ogf", false, false}};
  const std::string cases[] = {"", "nowhere", "r", "r\\"};
  for (const std::string& text : cases)
    EXPECT_EQ(events(lister, text, true, {.threads = 1}), events(lister, text, false)) << text;
  EXPECT_EQ(events(lister, "", true), std::vector<std::string>{"no count"});
}

TEST(FolderWalkAheadTest, AListerFailureReachesTheCallerAtTheFolderAndThePoolEnds) {
  TreeLister lister;
  std::mt19937 random(7);
  grow(lister, random, "r\\", 0, {"bushy", 3, 6, 3});
  lister.folders["r\\zz\\"] = {};
  lister.folders["r\\"].push_back({"zz", true, false});
  lister.throwingFolder = "r\\zz\\";
  std::vector<std::string> sequential, ahead;
  ScanCallbacks callbacks;
  callbacks.found = [&](const std::string& path) { sequential.push_back(path); };
  EXPECT_THROW(scanFolder(lister, "r", callbacks), std::runtime_error);
  callbacks.found = [&](const std::string& path) { ahead.push_back(path); };
  for (unsigned threads : {0u, 2u}) {
    ahead.clear();
    EXPECT_THROW(scanFolderAhead(lister, "r", callbacks, {.threads = threads}), std::runtime_error);
    EXPECT_EQ(ahead, sequential) << threads << " threads";
  }
}

// Stands in for a slow device: the pool's listings are held until released, and counted, so that
// a test sees the pool busy with all it may list; the walking thread's own listings pass.
class HoldingLister : public FolderLister {
 public:
  explicit HoldingLister(FolderLister& inner)
      : inner_(inner), walkingThread_(std::this_thread::get_id()) {}
  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    std::unique_lock lock(mutex_);
    ++inside_;
    if (std::this_thread::get_id() != walkingThread_) {
      ++held_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_; });
      --held_;
    }
    lock.unlock();
    auto listing = inner_.open(folder);
    lock.lock();
    --inside_;
    return listing;
  }
  char separator() const override { return inner_.separator(); }

  void waitUntilHeld(int listings) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return held_ == listings; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int inside() {
    std::lock_guard lock(mutex_);
    return inside_;
  }

 private:
  FolderLister& inner_;
  const std::thread::id walkingThread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0;  // listings under way
  int held_ = 0;
  bool released_ = false;
};

// A walk left before its end (an exception in a callback, say) stops its pool: the listings in
// flight end, and every thread is joined before the walk is gone. The pool is caught at its
// busiest: its three threads each hold one of the three folders it may list ahead.
TEST(FolderWalkAheadTest, AWalkLeftBeforeItsEndStopsThePool) {
  TreeLister tree;
  std::vector<FolderEntry>& root = tree.folders["r\\"];
  for (int i = 0; i < 10; ++i) root.push_back({"f" + std::to_string(i) + ".ogf", false, false});
  for (int i = 0; i < 6; ++i) {
    root.push_back({"d" + std::to_string(i), true, false});
    tree.folders["r\\d" + std::to_string(i) + "\\"] = {{"x.ogf", false, false}};
  }
  const struct {
    int steps;
    int held;    // listings of the pool held when the walk is left
    int listed;  // listings in all
  } cases[] = {
      {0, 0, 0},  // before its first step: the pool has nothing to list yet
      {5, 3, 4},  // among the top folder's files: the walk listed it, the pool three sub-folders
  };
  for (const auto& c : cases) {
    tree.forgetOpens();
    HoldingLister lister(tree);
    auto walk = std::make_unique<FolderWalkAhead>(
        lister, "r\\", "*.ogf", WalkAheadOptions{.threads = 3, .listingsAhead = 3});
    FolderWalkAhead::Step step;
    for (int i = 0; i < c.steps; ++i) ASSERT_TRUE(walk->next(step));
    lister.waitUntilHeld(c.held);
    // The walk's end waits for the listings in flight, which end once released.
    std::thread leave([&] { walk.reset(); });
    lister.release();
    leave.join();
    EXPECT_EQ(lister.inside(), 0) << c.steps << " steps";
    // No more: the walk entered none of the folders listed ahead, so none was free for more.
    int listed = 0;
    for (const auto& [folder, count] : tree.opens()) listed += count;
    EXPECT_EQ(listed, c.listed) << c.steps << " steps";
  }
}

// Stands in for a device: every listing "waits" when told to, as the system's count of the
// thread's waits would show.
thread_local std::uint64_t waitsOfThisThread = 0;
std::uint64_t countedWaits() { return waitsOfThisThread; }

class WaitingLister : public FolderLister {
 public:
  WaitingLister(FolderLister& inner, bool waits) : inner_(inner), waits_(waits) {}
  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    if (waits_) ++waitsOfThisThread;
    return inner_.open(folder);
  }
  char separator() const override { return inner_.separator(); }

 private:
  FolderLister& inner_;
  const bool waits_;
};

TEST(FolderWalkAheadTest, StartsNoThreadAndGrowsToItsLimitOnlyWhileListingsWait) {
  TreeLister lister;
  std::mt19937 random(5);
  grow(lister, random, "r\\", 0, {"wide", 1, 60, 2});
  const auto expected = events(lister, "r", false);
  for (bool waits : {false, true}) {
    WaitingLister device(lister, waits);
    FolderWalkAhead walk(device, "r\\", "*.ogf",
                         {.threads = 4, .listingsAhead = 64, .waits = &countedWaits});
    EXPECT_EQ(walk.threads(), 0u);
    // Every listing counts, the walk's own and the pool's: some sixty listings, of which
    // twenty that wait grow the pool to its limit.
    std::vector<std::string> seen;
    FolderWalkAhead::Step step;
    while (walk.next(step))
      seen.push_back((step.kind == FolderWalkAhead::Step::Kind::Found ? "found " : "cannot list ") +
                     step.path);
    EXPECT_EQ(walk.threads(), waits ? 4u : 0u) << (waits ? "waiting" : "cached") << " listings";
    seen.push_back("count " + std::to_string(std::count_if(seen.begin(), seen.end(), [](auto& e) {
                     return e.starts_with("found ");
                   })));
    EXPECT_EQ(seen, expected);
  }
}

std::uint64_t neverWaits() { return 0; }

// On a warm cache the pool grows only on spare processors, and only for folders it could have
// listed before the walk came to them, while the walk's user waits for the walk. The walk of a
// wide folder comes, with no listing thread yet, to sub-folders it must list itself: the second
// sub-folder is the first the pool could have listed first, and the pool takes a processor
// there; it gives its processors back when the walk ends. A chain of first sub-folders never
// tells the pool anything: each is entered as soon as its parent is listed, however many
// threads list.
TEST(FolderWalkAheadTest, GrowsOnSpareProcessorsForFoldersItCouldHaveListedFirst) {
  TreeLister wide;
  for (int i = 0; i < 12; ++i) {
    wide.folders["r\\"].push_back({"d" + std::to_string(i), true, false});
    wide.folders["r\\d" + std::to_string(i) + "\\"] = {{"x.ogf", false, false}};
  }
  TreeLister chain;
  std::string folder = "r\\";
  for (int depth = 0; depth < 12; ++depth) {
    chain.folders[folder] = {{"x.ogf", false, false}, {"d", true, false}};
    folder += "d\\";
  }
  chain.folders[folder] = {};
  struct Case {
    const char* name;
    TreeLister& lister;
    bool awaited, withShare;
    bool grows;
  };
  const Case cases[] = {
      {"wide, awaited", wide, true, true, true},
      {"wide, not awaited", wide, false, true, false},
      {"wide, no share of the spare processors", wide, true, false, false},
      {"a chain of first sub-folders", chain, true, true, false},
  };
  for (const Case& c : cases) {
    SpareProcessors spare(4);
    const auto expected = events(c.lister, "r", false);
    std::vector<std::string> seen;
    unsigned threads = 0;
    {
      FolderWalkAhead walk(c.lister, "r\\", "*.ogf",
                           {.threads = 4,
                            .waits = &neverWaits,
                            .processors = {.spare = c.withShare ? &spare : nullptr, .most = 2},
                            .walkAwaited = [&] { return c.awaited; }});
      FolderWalkAhead::Step step;
      while (walk.next(step)) seen.push_back("found " + step.path);
      threads = walk.threads();
      EXPECT_EQ(spare.left(), 4u - (c.withShare ? threads : 0u)) << c.name;
    }
    seen.push_back("count " + std::to_string(seen.size()));
    EXPECT_EQ(seen, expected) << c.name;
    if (c.grows) {
      EXPECT_GE(threads, 1u) << c.name;
      EXPECT_LE(threads, 2u) << c.name << ": its share";
    } else {
      EXPECT_EQ(threads, 0u) << c.name;
    }
    EXPECT_EQ(spare.left(), 4u) << c.name << ": given back once the walk has ended";
  }
}

// Stands in for the device and checks, at every listing, that no more than `bound` folders are
// listed ahead that the walk has not entered: by the pool, or by the walk itself while it waits
// for a folder a listing thread has. The test tells it how many folders the walk has entered, in
// the walk's order, before each step, those the step enters included: during the step this may
// count more than the walk has entered yet, which can only make the check milder, and the walk's
// listing of a folder it enters never counts as ahead.
class BoundWatch : public FolderLister {
 public:
  BoundWatch(FolderLister& inner, std::map<std::string, int> order, std::size_t bound)
      : inner_(inner), order_(std::move(order)), bound_(bound) {}
  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    {
      std::lock_guard lock(mutex_);
      listedAhead_.push_back(order_.at(folder));
      if (ahead() > bound_) overruns_.push_back(folder + " at " + std::to_string(entered_));
      changed_.notify_all();
    }
    return inner_.open(folder);
  }
  char separator() const override { return inner_.separator(); }

  void walkEnters(int folders) {
    std::lock_guard lock(mutex_);
    entered_ = folders;
  }
  // Waits until the pool has as many folders listed ahead as it may.
  void waitUntilAhead(std::size_t folders) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ahead() >= folders; });
  }
  std::vector<std::string> overruns() {
    std::lock_guard lock(mutex_);
    return overruns_;
  }

 private:
  std::size_t ahead() const {
    return std::count_if(listedAhead_.begin(), listedAhead_.end(),
                         [&](int place) { return place >= entered_; });
  }

  FolderLister& inner_;
  const std::map<std::string, int> order_;  // each folder's place in the walk's order
  const std::size_t bound_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  std::vector<int> listedAhead_;  // the places of the folders listed
  std::vector<std::string> overruns_;
};

// After every step the test waits until the pool has listed all it may, so the watch sees the
// pool at its bound however the threads are scheduled.
TEST(FolderWalkAheadBound, ListsNoMoreFoldersAheadThanItsBound) {
  constexpr int kFolders = 25;
  TreeLister tree;
  std::map<std::string, int> order = {{"r\\", 0}};
  std::vector<FolderEntry>& root = tree.folders["r\\"];
  for (int i = 0; i < kFolders; ++i) {
    const std::string folder = "r\\d" + std::to_string(i) + "\\";
    root.push_back({"d" + std::to_string(i), true, false});
    tree.folders[folder] = {{"x.ogf", false, false}, {"inner", true, false}};
    tree.folders[folder + "inner\\"] = {{"y.ogf", false, false}};
    order[folder] = 1 + 2 * i;
    order[folder + "inner\\"] = 2 + 2 * i;
  }
  const int allFolders = 1 + 2 * kFolders;
  for (const auto& [bound, listsWhileWaiting] :
       {std::pair{1u, false}, {4u, false}, {16u, false}, {1u, true}, {4u, true}, {16u, true}}) {
    BoundWatch lister(tree, order, bound);
    FolderWalkAhead walk(
        lister, "r\\", "*.ogf",
        {.threads = 4, .listingsAhead = bound, .listsWhileWaiting = listsWhileWaiting});
    FolderWalkAhead::Step step;
    // Step 2i finds d<i>\x.ogf, with d<i> entered; step 2i + 1 finds d<i>\inner\y.ogf.
    for (int i = 0; i < 2 * kFolders; ++i) {
      const int entered = 2 + i;
      lister.walkEnters(entered);
      ASSERT_TRUE(walk.next(step));
      EXPECT_EQ(step.path, "r\\d" + std::to_string(i / 2) + (i % 2 ? "\\inner\\y.ogf" : "\\x.ogf"));
      lister.waitUntilAhead(std::min<std::size_t>(bound, allFolders - entered));
    }
    EXPECT_FALSE(walk.next(step));
    EXPECT_EQ(lister.overruns(), std::vector<std::string>{})
        << "bound " << bound << (listsWhileWaiting ? ", the walk listing while it waits" : "");
  }
}

// The entries held ahead bound the folders listed ahead too: the pool takes a folder only while
// the folders it has listed ahead hold fewer than entriesAhead entries, so with folders of ten
// entries and entriesAhead 20, at most one listed folder and one per thread being listed (the
// walk's own among them, while it waits for a folder) are ahead of the walk, however many
// folders the bound of folders allows.
TEST(FolderWalkAheadBound, ListsNoMoreFoldersAheadThanTheirEntriesAllow) {
  constexpr int kFolders = 12, kFilesEach = 10, kThreads = 2;
  constexpr std::size_t kEntries = 20;
  TreeLister tree;
  std::map<std::string, int> order = {{"r\\", 0}};
  for (int i = 0; i < kFolders; ++i) {
    const std::string folder = "r\\d" + std::to_string(i) + "\\";
    tree.folders["r\\"].push_back({"d" + std::to_string(i), true, false});
    for (int f = 0; f < kFilesEach; ++f)
      tree.folders[folder].push_back({"f" + std::to_string(f) + ".ogf", false, false});
    order[folder] = 1 + i;
  }
  for (bool listsWhileWaiting : {false, true}) {
    const std::size_t bound = (kEntries - 1) / kFilesEach + kThreads + (listsWhileWaiting ? 1 : 0);
    BoundWatch lister(tree, order, bound);
    FolderWalkAhead walk(lister, "r\\", "*.ogf",
                         {.threads = kThreads,
                          .listingsAhead = 64,
                          .entriesAhead = kEntries,
                          .listsWhileWaiting = listsWhileWaiting});
    FolderWalkAhead::Step step;
    for (int i = 0; i < kFolders * kFilesEach; ++i) {
      const int entered = 2 + i / kFilesEach;
      lister.walkEnters(entered);
      ASSERT_TRUE(walk.next(step));
      EXPECT_EQ(step.path, "r\\d" + std::to_string(i / kFilesEach) + "\\f" +
                               std::to_string(i % kFilesEach) + ".ogf");
      // The pool lists at least as many folders as their entries allow.
      lister.waitUntilAhead(std::min<std::size_t>(kEntries / kFilesEach, 1 + kFolders - entered));
    }
    EXPECT_FALSE(walk.next(step));
    EXPECT_EQ(lister.overruns(), std::vector<std::string>{}) << listsWhileWaiting;
  }
}

}  // namespace
}  // namespace grimlode
