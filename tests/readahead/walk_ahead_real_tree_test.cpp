// The walk with folders listed ahead, on real folder trees with the system's folder lister
// (POSIX natively, Win32 under Wine), against the sequential walk on the same tree: deep, wide
// and empty folders, dot names, names that are not ASCII, and a folder removed while the walk
// runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file_services.h"
#include "readahead/folder_walk_ahead.h"
#include "tests/support/path_text.h"

namespace grimlode {
namespace {

namespace fs = std::filesystem;

using testing::utf8;

class RealTreeWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    root_ = fs::temp_directory_path() /
            ("grimlode-walk-ahead-" + std::to_string(stamp) + "-" + std::to_string(++counter));
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    fs::remove_all(removed(), ignored);
  }

  // Where a folder goes when it leaves the tree: beside the root, so the walk never meets it.
  fs::path removed() const { return fs::path(root_.native() + fs::path::string_type(2, '-')); }

  void file(const fs::path& relative) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << "bytes";
  }

  // Found files and unreadable folders in one sequence, as a front end sees them; then hook is
  // called once, at the first file found.
  std::vector<std::string> events(const WalkAheadOptions* ahead,
                                  const std::function<void()>& hook = {}) const {
    std::vector<std::string> seen;
    ScanCallbacks callbacks;
    callbacks.found = [&](const std::string& path) {
      if (seen.empty() && hook) hook();
      seen.push_back("found " + path);
    };
    callbacks.unreadableFolder = [&](const std::string& path) {
      seen.push_back("cannot list " + path);
    };
    const auto lister = makeSystemFolderLister();
    if (ahead)
      scanFolderAhead(*lister, utf8(root_), callbacks, *ahead);
    else
      scanFolder(*lister, utf8(root_), callbacks);
    return seen;
  }

  fs::path root_;
};

const WalkAheadOptions kOptions[] = {
    {.threads = 1, .listingsAhead = 1},
    {.threads = 3, .listingsAhead = 4},
    {.threads = 8, .listingsAhead = 64},
};

TEST_F(RealTreeWalk, DeepWideAndEmptyFoldersComeInTheSequentialWalksOrder) {
  fs::path deep = "deep";
  for (int level = 0; level < 25; ++level) {
    deep /= "level" + std::to_string(level);
    file(deep / ("at" + std::to_string(level) + (level % 2 ? ".OGF" : ".ogf")));
  }
  for (int i = 0; i < 150; ++i) {
    const fs::path folder = fs::path("wide") / ("w" + std::to_string(i));
    if (i % 3 == 0)
      fs::create_directories(root_ / folder / "empty");
    else
      file(folder / ("f" + std::to_string(i) + ".ogf"));
    if (i % 10 == 0) file(folder / "other.txt");
  }
  file(".dot/hidden.ogf");
  file("plain/.hidden.ogf");
  file(fs::path(u8"Папка") / u8"модель.Ogf");
  fs::create_directories(root_ / "only-empty" / "a" / "b" / "c");

  const auto expected = events(nullptr);
  ASSERT_EQ(expected.size(), 25u + 100u + 1u);
  for (const WalkAheadOptions& options : kOptions)
    EXPECT_EQ(events(&options), expected)
        << options.threads << " threads, " << options.listingsAhead << " ahead";
}

// A folder removed while the walk runs is either walked as it was, when the pool listed it
// before, or named as a folder that cannot be listed at its place: both are what the
// sequential walk gives when the removal comes after or before it reaches that folder.
TEST_F(RealTreeWalk, AFolderRemovedDuringTheWalkIsWalkedAsItWasOrNamedInItsPlace) {
  for (int i = 0; i < 30; ++i) {
    file(fs::path("a" + std::to_string(i)) / "x.ogf");
    file(fs::path("a" + std::to_string(i)) / "inner" / "y.ogf");
  }
  const auto makeGone = [&] {
    file(fs::path("gone") / "g1.ogf");
    file(fs::path("gone") / "g2.ogf");
  };
  makeGone();
  const auto asItWas = events(nullptr);
  // The same with gone's files replaced by the notice for gone.
  const std::string gone = utf8(root_ / "gone") + makeSystemFolderLister()->separator();
  std::vector<std::string> namedInItsPlace;
  for (const std::string& event : asItWas) {
    if (event.rfind("found " + gone, 0) != 0)
      namedInItsPlace.push_back(event);
    else if (namedInItsPlace.empty() || namedInItsPlace.back() != "cannot list " + gone)
      namedInItsPlace.push_back("cannot list " + gone);
  }
  ASSERT_EQ(namedInItsPlace.size(), asItWas.size() - 1);
  for (const WalkAheadOptions& options : kOptions) {
    makeGone();
    // The folder leaves the tree in one step, a rename, so a listing finds it whole or not at
    // all. Deleting it file by file would let a listing catch it half emptied, which no order
    // of the sequential walk gives either. A rename that fails while a listing holds the folder
    // open (Windows' sharing rules) is tried again.
    const auto removeGone = [&] {
      std::error_code error;
      for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::rename(root_ / "gone", removed(), error);
        if (!error) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_FALSE(error) << error.message();
      fs::remove_all(removed());
    };
    const auto seen = events(&options, removeGone);
    EXPECT_TRUE(seen == asItWas || seen == namedInItsPlace)
        << options.threads << " threads, " << options.listingsAhead << " ahead";
  }
}

}  // namespace
}  // namespace grimlode
