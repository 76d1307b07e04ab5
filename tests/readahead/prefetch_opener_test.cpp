#include "readahead/prefetch_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/description_block.h"
#include "tests/support/counting_opener.h"
#include "tests/support/memory_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode {
namespace {

using testing::MemoryFiles;
using testing::OgfBuilder;
using testing::RecordedNotices;

// Files of every kind the read-ahead must pass on unchanged; the small prefix makes the long
// strings run past it.
MemoryFiles sampleFiles(std::vector<std::string>& paths) {
  MemoryFiles files;
  files.add("m.ogf", OgfBuilder::model("first", std::string(100, 'x')).str());
  files.add("c.ogf", OgfBuilder::container({"a", std::string(70, 'b'), "c"}).str());
  files.add("empty.ogf", "");
  files.add("short.ogf", OgfBuilder().typeCode(2).truncate(14).str());
  files.addUnreadable("locked.ogf");
  paths = {"m.ogf", "c.ogf", "missing.ogf", "empty.ogf", "locked.ogf", "short.ogf"};
  return files;
}

TEST(PrefetchOpenerTest, DescribesEveryFileAsTheRealOpenerDoesWithOneReadAheadOpenEach) {
  std::vector<std::string> paths;
  MemoryFiles files = sampleFiles(paths);
  // Described directly before the read-ahead starts: the in-memory files are not meant to be
  // opened from two threads at once (their open counter is a plain integer).
  RecordedNotices directNotices;
  TClassMultiElementEx_8B5C560 direct(files, directNotices);
  std::vector<std::string> expected;
  for (const auto& path : paths) expected.push_back(direct.describe(path));

  CountingOpener counted(files);
  PrefetchOpener prefetch(counted, {.threads = 2, .window = 2, .prefixBytes = 16});
  for (const auto& path : paths) prefetch.add(path);
  RecordedNotices notices;
  TClassMultiElementEx_8B5C560 described(prefetch, notices);

  for (std::size_t i = 0; i < paths.size(); ++i)
    EXPECT_EQ(described.describe(paths[i]), expected[i]) << paths[i];
  EXPECT_EQ(notices.paths, directNotices.paths);
  // One read-ahead open per path, plus one reopen for each file whose strings run past the
  // prefix (the model and the container).
  EXPECT_EQ(counted.opensOf("missing.ogf"), 1);
  EXPECT_EQ(counted.opensOf("empty.ogf"), 1);
  EXPECT_EQ(counted.opensOf("m.ogf"), 2);
  EXPECT_EQ(counted.opensOf("c.ogf"), 2);
}

TEST(PrefetchOpenerTest, ReadsNoFurtherAheadThanItsWindow) {
  MemoryFiles files;
  CountingOpener counted(files);
  PrefetchOpener prefetch(counted, {.threads = 2, .window = 3});
  for (int i = 0; i < 50; ++i) prefetch.add("f" + std::to_string(i));
  for (int served = 0; served < 50; ++served) {
    if (served % 10 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_LE(counted.total(), served + 3) << "after " << served << " served";
    }
    prefetch.open("f" + std::to_string(served));
  }
  EXPECT_EQ(counted.total(), 50);
}

TEST(PrefetchOpenerTest, PathsOutOfListOrderGoToTheRealOpener) {
  MemoryFiles files;
  files.add("a", "A-bytes");
  files.add("b", "B-bytes");
  CountingOpener counted(files);
  PrefetchOpener prefetch(counted, {.threads = 1, .window = 1});
  prefetch.add("a");
  prefetch.add("b");

  OpenedFile b = prefetch.open("b");  // not next: opened directly
  ASSERT_EQ(b.outcome, OpenOutcome::Opened);
  OpenedFile a = prefetch.open("a");
  ASSERT_EQ(a.outcome, OpenOutcome::Opened);
  std::uint8_t byte = 0;
  EXPECT_EQ(a.source->readAt(0, &byte, 1), 1u);
  EXPECT_EQ(byte, 'A');
  EXPECT_EQ(prefetch.open("b").outcome, OpenOutcome::Opened);  // now next: served
  EXPECT_EQ(counted.opensOf("b"), 2);
}

TEST(PrefetchOpenerTest, ServesPathsAddedWhileServing) {
  MemoryFiles files;
  for (int i = 0; i < 20; ++i) files.add("f" + std::to_string(i), std::to_string(i));
  CountingOpener counted(files);
  PrefetchOpener prefetch(counted, {.threads = 3, .window = 4});
  std::thread producer([&] {
    for (int i = 0; i < 20; ++i) prefetch.add("f" + std::to_string(i));
  });
  for (int i = 0; i < 20; ++i) {
    while (prefetch.size() <= static_cast<std::size_t>(i)) std::this_thread::yield();
    const std::string path = prefetch.path(static_cast<std::size_t>(i));
    OpenedFile opened = prefetch.open(path);
    ASSERT_EQ(opened.outcome, OpenOutcome::Opened);
    EXPECT_EQ(opened.source->size(), std::to_string(i).size());
  }
  producer.join();
  EXPECT_EQ(counted.total(), 20);
}

// Stands in for a device: every open "waits" when told to, as the system's count of the
// thread's waits would show.
thread_local std::uint64_t waitsOfThisThread = 0;
std::uint64_t countedWaits() { return waitsOfThisThread; }

class WaitingOpener : public FileOpener {
 public:
  WaitingOpener(FileOpener& inner, bool waits) : inner_(inner), waits_(waits) {}
  OpenedFile open(const std::string& path) override {
    if (waits_) ++waitsOfThisThread;
    return inner_.open(path);
  }

 private:
  FileOpener& inner_;
  const bool waits_;
};

TEST(PrefetchOpenerTest, StartsOneThreadAndGrowsToItsLimitOnlyWhileReadsWait) {
  MemoryFiles files;
  constexpr int kFiles = 128;
  for (int i = 0; i < kFiles; ++i) files.add("f" + std::to_string(i), std::to_string(i));
  for (bool waits : {false, true}) {
    CountingOpener counted(files);
    WaitingOpener device(counted, waits);
    PrefetchOpener prefetch(device, {.threads = 4, .window = kFiles, .waits = &countedWaits});
    EXPECT_EQ(prefetch.threads(), 1u);
    for (int i = 0; i < kFiles; ++i) prefetch.add("f" + std::to_string(i));
    // The whole list fits the window: the pool reads it all before anything is served.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (counted.total() < kFiles && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(prefetch.threads(), waits ? 4u : 1u) << (waits ? "waiting" : "cached") << " reads";
    for (int i = 0; i < kFiles; ++i) {
      OpenedFile opened = prefetch.open("f" + std::to_string(i));
      ASSERT_EQ(opened.outcome, OpenOutcome::Opened);
      EXPECT_EQ(opened.source->size(), std::to_string(i).size());
    }
    EXPECT_EQ(counted.total(), kFiles);
  }
}

}  // namespace
}  // namespace grimlode
