// The scan the command line runs, in memory: the paths and the folders that cannot be listed in
// the sequential walk's order at any thread count, the files served and made ahead in that
// order, a walk that fails, and a scan left before its walk ends.
#include "readahead/scan_ahead.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/memory_files.h"
#include "tests/support/memory_folders.h"

namespace grimlode {
namespace {

using testing::MemoryFiles;
using testing::MemoryFolders;

// Sub-folders of 100 files each (more than one hand-over of paths each), every fifth one
// unlistable, and files beside them in the top folder.
struct Tree {
  MemoryFolders folders;
  MemoryFiles files;

  explicit Tree(int subFolders) {
    std::vector<FolderEntry>& top = folders.folders["r\\"];
    for (int i = 0; i < subFolders; ++i) {
      const std::string name = "d" + std::to_string(i);
      top.push_back({name, true, false});
      if (i % 5 == 3) continue;  // cannot be listed
      std::vector<FolderEntry>& entries = folders.folders["r\\" + name + "\\"];
      for (int f = 0; f < 100; ++f) {
        const std::string file = "f" + std::to_string(f) + ".ogf";
        entries.push_back({file, false, false});
        files.add("r\\" + name + "\\" + file, "bytes of " + file);
      }
      const std::string file = "t" + std::to_string(i) + ".ogf";
      top.push_back({file, false, false});
      files.add("r\\" + file, "bytes of " + file);
    }
  }

  // The sequential walk's steps, up to its end or its failure.
  std::vector<std::string> walked() {
    std::vector<std::string> steps;
    ScanCallbacks callbacks;
    callbacks.found = [&](const std::string& path) { steps.push_back(path); };
    callbacks.unreadableFolder = [&](const std::string& path) {
      steps.push_back("cannot list " + path);
    };
    try {
      scanFolder(folders, "r", callbacks);
    } catch (const std::runtime_error&) {
    }
    return steps;
  }
};

// Files that several reading threads may open at once.
class SharedFiles : public FileOpener {
 public:
  explicit SharedFiles(MemoryFiles& files) : files_(files) {}
  OpenedFile open(const std::string& path) override {
    std::lock_guard lock(mutex_);
    return files_.open(path);
  }

 private:
  MemoryFiles& files_;
  std::mutex mutex_;
};

class ScanAheadTest : public ::testing::TestWithParam<unsigned> {};

// The folders that cannot be listed are told on the reader's thread, between the paths where
// the walk meets them.
TEST_P(ScanAheadTest, GivesThePathsTheirFilesAndTheUnlistedFoldersInTheSequentialWalksOrder) {
  Tree tree(20);
  SharedFiles files(tree.files);
  std::vector<std::string> steps;
  ScanAhead scan(tree.folders, files,
                 {.threads = GetParam(), .unreadableFolder = [&](const std::string& folder) {
                    steps.push_back("cannot list " + folder);
                  }});
  scan.start("r");
  std::size_t index = 0;
  for (std::string path; scan.pathAt(index, path); ++index) {
    steps.push_back(path);
    const OpenedFile opened = scan.opener().open(path);
    ASSERT_EQ(opened.outcome, OpenOutcome::Opened) << path;
    std::string bytes(static_cast<std::size_t>(opened.source->size()), '\0');
    opened.source->readAt(0, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(bytes, "bytes of " + path.substr(path.rfind('\\') + 1));
    scan.endStep();
  }
  EXPECT_EQ(scan.waitForWalkEnd(), index);
  EXPECT_TRUE(scan.walkDone());
  EXPECT_EQ(steps, tree.walked());
}

TEST_P(ScanAheadTest, WhatIsMadeAheadIsTakenInListOrderOrTheFileIsOpened) {
  Tree tree(10);
  SharedFiles files(tree.files);
  ScanAhead scan(tree.folders, files,
                 {.threads = GetParam(),
                  .makeAhead = [](const std::string& path, ByteSource&, MadeAhead& made) {
                    made.text = "made of " + path;
                    made.kind = 7;
                  }});
  scan.start("r");
  std::size_t index = 0;
  for (std::string path; scan.pathAt(index, path); ++index) {
    if (const MadeAhead* made = scan.takeMadeAhead(path)) {
      EXPECT_EQ(made->text, "made of " + path);
      EXPECT_EQ(made->kind, 7);
    } else {
      EXPECT_EQ(scan.opener().open(path).outcome, OpenOutcome::Opened) << path;
    }
  }
  EXPECT_EQ(index, 10u * 100 - 2 * 100 + 8);  // d3 and d8 cannot be listed
}

// Every path and unlisted folder found before the failure comes out first, however many of the
// paths the walk had not handed over yet.
TEST_P(ScanAheadTest, AWalkThatFailsEndsTheListWithWhatItFoundThenItsFailure) {
  for (const char* failing : {"r\\d6\\", "r\\d0\\", "r\\"}) {
    Tree tree(10);
    tree.folders.throwingFolder = failing;
    SharedFiles files(tree.files);
    std::vector<std::string> steps;
    ScanAhead scan(tree.folders, files,
                   {.threads = GetParam(), .unreadableFolder = [&](const std::string& folder) {
                      steps.push_back("cannot list " + folder);
                    }});
    scan.start("r");
    std::size_t index = 0;
    std::string path;
    EXPECT_THROW(
        {
          while (scan.pathAt(index, path)) {
            steps.push_back(path);
            ++index;
          }
        },
        std::runtime_error)
        << failing;
    EXPECT_EQ(steps, tree.walked()) << failing;
    EXPECT_THROW(scan.waitForWalkEnd(), std::runtime_error);
  }
}

// Also when the scan leaves its memory to the process's end: its threads are stopped before what
// they use is handed over, and what is handed over stays reachable for the leak checker of the
// sanitized build.
TEST_P(ScanAheadTest, AScanLeftBeforeItsWalkEndsStopsTheWalkAndItsThreads) {
  Tree tree(200);
  SharedFiles files(tree.files);
  for (const bool leavesMemory : {false, true}) {
    for (const bool readFirst : {false, true}) {
      ScanAhead scan(tree.folders, files,
                     {.threads = GetParam(), .leavesMemoryToProcessEnd = leavesMemory});
      scan.start("r");
      std::string path;
      if (readFirst) {
        ASSERT_TRUE(scan.pathAt(0, path));
        EXPECT_EQ(scan.opener().open(path).outcome, OpenOutcome::Opened);
      }
    }  // the destructor must end the walk, the listing and the reading threads
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, ScanAheadTest, ::testing::Values(1u, 4u),
                         [](const auto& param) { return std::to_string(param.param) + "Threads"; });

}  // namespace
}  // namespace grimlode
