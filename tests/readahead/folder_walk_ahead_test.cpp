// The walk with folders listed ahead on a pool, against the sequential walk on generated trees
// in memory: the same found files and unreadable folders in the same order, each folder listed
// once, links never opened, a bound on what is listed ahead, and clean ends (a lister that
// throws, a walk left before its end).
#include "readahead/folder_walk_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace grimlode {
namespace {

// A folder tree in memory that may be listed from several threads at once. Folders that are
// not in the map cannot be listed.
class TreeLister : public FolderLister {
 public:
  std::map<std::string, std::vector<FolderEntry>> folders;
  std::string throwingFolder;  // opening it throws

  std::unique_ptr<FolderListing> open(const std::string& folder) override {
    {
      std::lock_guard lock(mutex_);
      ++opens_[folder];
    }
    if (folder == throwingFolder) throw std::runtime_error("lister failed on " + folder);
    const auto it = folders.find(folder);
    if (it == folders.end()) return nullptr;
    struct Listing : FolderListing {
      const std::vector<FolderEntry>* entries;
      std::size_t next_ = 0;
      bool next(FolderEntry& entry) override {
        if (next_ >= entries->size()) return false;
        entry = (*entries)[next_++];
        return true;
      }
    };
    auto listing = std::make_unique<Listing>();
    listing->entries = &it->second;
    return listing;
  }
  char separator() const override { return '\\'; }

  std::map<std::string, int> opens() {
    std::lock_guard lock(mutex_);
    return opens_;
  }
  std::size_t openCount() {
    std::lock_guard lock(mutex_);
    std::size_t total = 0;
    for (const auto& [folder, count] : opens_) total += count;
    return total;
  }
  void forgetOpens() {
    std::lock_guard lock(mutex_);
    opens_.clear();
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> opens_;
};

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
  };
  for (const WalkAheadOptions& option : options) {
    lister.forgetOpens();
    EXPECT_EQ(events(lister, "C:\\m", true, option), expected)
        << option.threads << " threads, " << option.listingsAhead << " ahead";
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

TEST(FolderWalkAheadTest, AWalkLeftBeforeItsEndStopsThePool) {
  TreeLister lister;
  std::mt19937 random(11);
  grow(lister, random, "r\\", 0, {"bushy", 3, 6, 3});
  for (int steps : {0, 10}) {
    FolderWalkAhead walk(lister, "r\\", "*.ogf", {.threads = 3, .listingsAhead = 8});
    FolderWalkAhead::Step step;
    while (steps-- > 0 && walk.next(step)) continue;
  }  // each walk's destructor joins its pool while folders are being listed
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

// Sleeps to let the pool run ahead, and checks a bound: not in the repeated stress runs.
TEST(FolderWalkAheadBound, ListsNoMoreFoldersAheadThanItsBound) {
  TreeLister lister;
  std::vector<FolderEntry>& root = lister.folders["r\\"];
  for (int i = 0; i < 50; ++i) {
    const std::string name = "d" + std::to_string(i);
    root.push_back({name, true, false});
    lister.folders["r\\" + name + "\\"] = {{"x.ogf", false, false}, {"inner", true, false}};
    lister.folders["r\\" + name + "\\inner\\"] = {{"y.ogf", false, false}};
  }
  // Waits until the lister has opened `expected` folders, then a little longer for any beyond.
  const auto settledOpens = [&](std::size_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lister.openCount() < expected && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return lister.openCount();
  };
  for (std::size_t bound : {1u, 4u, 16u}) {
    lister.forgetOpens();
    FolderWalkAhead walk(lister, "r\\", "*.ogf", {.threads = 4, .listingsAhead = bound});
    FolderWalkAhead::Step step;
    // The walk stands in r\d0\ (two folders entered); the pool may list `bound` more.
    ASSERT_TRUE(walk.next(step));
    EXPECT_EQ(step.path, "r\\d0\\x.ogf");
    EXPECT_EQ(settledOpens(2 + bound), 2 + bound) << "bound " << bound;
    // Ten steps on, the walk has entered d0\inner to d4\inner and d5: twelve folders.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(walk.next(step));
    EXPECT_EQ(step.path, "r\\d5\\x.ogf");
    EXPECT_EQ(settledOpens(12 + bound), 12 + bound) << "bound " << bound;
  }
}

}  // namespace
}  // namespace grimlode
