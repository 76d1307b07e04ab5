/*
 * Checks that opening files ahead of time on worker threads gives callers the same results as
 * opening them directly. Paths are queued with add, workers open them in the background within a
 * limited window, and open hands over the result when the path asked for is next in the list. A
 * path asked for out of turn goes to the wrapped opener and leaves the list position alone. The
 * counting opener sits below the read-ahead, so its totals cover background and direct opens
 * together.
 */
#include "core/prefetch_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/description_block.h"
#include "tests/core/counting_opener.h"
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
  // Cut at 14 bytes, inside the four-byte type code at offset 12, so the code's two high bytes lie
  // past the end.
  files.add("short.ogf", OgfBuilder().typeCode(2).truncate(14).str());
  files.addUnreadable("locked.ogf");
  paths = {"m.ogf", "c.ogf", "missing.ogf", "empty.ogf", "locked.ogf", "short.ogf"};
  return files;
}

TEST(PrefetchOpenerTest, DescribesEveryFileAsTheRealOpenerDoesWithOneReadAheadOpenEach) {
  std::vector<std::string> paths;
  MemoryFiles files = sampleFiles(paths);
  // Files of its own: the workers open `files` meanwhile, and its open counter is not shared.
  MemoryFiles directFiles = sampleFiles(paths);
  RecordedNotices directNotices;
  TClassMultiElementEx_8B5C560 direct(directFiles, directNotices);

  CountingOpener counted(files);
  PrefetchOpener prefetch(counted, {.threads = 2, .window = 2, .prefixBytes = 16});
  for (const auto& path : paths) prefetch.add(path);
  RecordedNotices notices;
  TClassMultiElementEx_8B5C560 described(prefetch, notices);

  // Asked for in the order they were added; any other order would bypass the read-ahead and raise
  // the counts below.
  for (const auto& path : paths) EXPECT_EQ(described.describe(path), direct.describe(path)) << path;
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
  // None of these files exist; a failed open is counted like any other, which is all this test
  // needs.
  for (int i = 0; i < 50; ++i) prefetch.add("f" + std::to_string(i));
  for (int served = 0; served < 50; ++served) {
    if (served % 10 == 0) {
      // Gives the workers time to overrun the window if nothing held them back. After 10 paths are
      // served, at most 13 opens may have happened.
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
  // With a window of one, "b" is not read ahead until "a" has been served.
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
  // One direct open out of turn and one by the read-ahead.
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
  // Waits until the producer has added entry i before asking for its path, since the list grows
  // while it is being served.
  for (int i = 0; i < 20; ++i) {
    while (prefetch.size() <= static_cast<std::size_t>(i)) std::this_thread::yield();
    const std::string path = prefetch.path(static_cast<std::size_t>(i));
    OpenedFile opened = prefetch.open(path);
    ASSERT_EQ(opened.outcome, OpenOutcome::Opened);
    // The content is the number itself: one byte for 0 to 9, two for 10 to 19, which tells a
    // mixed-up result from the right one in part.
    EXPECT_EQ(opened.source->size(), std::to_string(i).size());
  }
  producer.join();
  EXPECT_EQ(counted.total(), 20);
}

}  // namespace
}  // namespace grimlode
