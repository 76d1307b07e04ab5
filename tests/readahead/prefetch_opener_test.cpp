#include "readahead/prefetch_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "analysis/description_block.h"
#include "core/one_file_cache.h"
#include "readahead/folder_walk_ahead.h"
#include "tests/support/counting_opener.h"
#include "tests/support/memory_files.h"
#include "tests/support/memory_folders.h"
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

// The sample files described directly, before any read-ahead starts: the in-memory files are
// not meant to be opened from two threads at once (their open counter is a plain integer).
class SampleFilesTest : public ::testing::Test {
 protected:
  SampleFilesTest() : files(sampleFiles(paths)) {
    TClassMultiElementEx_8B5C560 direct(files, directNotices);
    for (const auto& path : paths) expected.push_back(direct.describe(path));
  }
  // Describes every sample through opener, in list order, as the real files describe them.
  void expectDescribedAsDirectly(FileOpener& opener, const std::function<void()>& afterEach) {
    RecordedNotices notices;
    TClassMultiElementEx_8B5C560 described(opener, notices);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(described.describe(paths[i]), expected[i]) << paths[i];
      if (afterEach) afterEach();
    }
    EXPECT_EQ(notices.paths, directNotices.paths);
  }

  std::vector<std::string> paths;
  MemoryFiles files;
  RecordedNotices directNotices;
  std::vector<std::string> expected;
};

TEST_F(SampleFilesTest, DescribedThroughTheReadAheadAsTheRealOpenerWithOneReadAheadOpenEach) {
  CountingOpener counted(files);
  PrefetchOpener prefetch(counted, {.threads = 2, .window = 2, .prefixBytes = 16});
  for (const auto& path : paths) prefetch.add(path);
  expectDescribedAsDirectly(prefetch, {});
  // One read-ahead open per path, plus one reopen for each file whose strings run past the
  // prefix (the model and the container).
  EXPECT_EQ(counted.opensOf("missing.ogf"), 1);
  EXPECT_EQ(counted.opensOf("empty.ogf"), 1);
  EXPECT_EQ(counted.opensOf("m.ogf"), 2);
  EXPECT_EQ(counted.opensOf("c.ogf"), 2);
}

// The full log reads each file through a one-file cache over the read-ahead, which asks for the
// head of the file: a head no longer than the one read ahead comes from it, a longer one of a
// file that goes on past it is read anew; either way the blocks see the real files.
TEST_F(SampleFilesTest, DescribedThroughAOneFileCacheOverTheReadAheadAsTheRealOpener) {
  for (const std::size_t cacheHead : {std::size_t{8}, std::size_t{4096}}) {
    SCOPED_TRACE(cacheHead);
    CountingOpener counted(files);
    PrefetchOpener prefetch(counted, {.threads = 2, .window = 2, .prefixBytes = 16});
    for (const auto& path : paths) prefetch.add(path);
    OneFileCache cache(prefetch, cacheHead);
    expectDescribedAsDirectly(cache, [&] { cache.endStep(); });
    // The model's head of 4096 bytes is read anew (its strings run past 16 bytes); a head of
    // 8 bytes comes from the read-ahead, and the strings past it from a reopen.
    EXPECT_EQ(counted.opensOf("m.ogf"), 2);
    EXPECT_EQ(counted.opensOf("empty.ogf"), 1);
  }
}

// Stands in for the disk, for files named "f<index>", and checks at every read that no file is
// read before the one `window` places earlier has been served. The test counts a file served
// once open() has returned it.
class WindowWatch : public FileOpener {
 public:
  WindowWatch(FileOpener& files, std::size_t window) : files_(files), window_(window) {}
  OpenedFile open(const std::string& path) override {
    std::lock_guard lock(mutex_);
    const std::size_t index = std::stoul(path.substr(1));
    if (index >= served_ + window_)
      overruns_.push_back(path + " with " + std::to_string(served_) + " served");
    ++reads_;
    changed_.notify_all();
    return files_.open(path);
  }
  void served() {
    std::lock_guard lock(mutex_);
    ++served_;
  }
  void waitForReads(std::size_t reads) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return reads_ >= reads; });
  }
  std::vector<std::string> overruns() {
    std::lock_guard lock(mutex_);
    return overruns_;
  }

 private:
  FileOpener& files_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t served_ = 0;
  std::size_t reads_ = 0;
  std::vector<std::string> overruns_;
};

MemoryFiles numberedFiles(int count) {
  MemoryFiles files;
  for (int i = 0; i < count; ++i) files.add("f" + std::to_string(i), std::to_string(i));
  return files;
}

// Gives the read-ahead the complete list of the numbered files (so no wake-up waits for more
// paths), waits until its threads have read `readAhead` of them, then serves them all in order
// and checks their bytes.
void readAheadThenServe(PrefetchOpener& prefetch, WindowWatch& watch, int files,
                        std::size_t readAhead) {
  for (int i = 0; i < files; ++i) prefetch.add("f" + std::to_string(i));
  prefetch.finish();
  watch.waitForReads(readAhead);
  for (int i = 0; i < files; ++i) {
    OpenedFile opened = prefetch.open("f" + std::to_string(i));
    ASSERT_EQ(opened.outcome, OpenOutcome::Opened);
    EXPECT_EQ(opened.source->size(), std::to_string(i).size());
    watch.served();
  }
}

// Before anything is served, the test waits until the pool has read its whole window: the watch
// sees the pool at its bound, and sees any read beyond it, however the threads are scheduled.
TEST(PrefetchOpenerTest, ReadsNoFurtherAheadThanItsWindow) {
  constexpr int kFiles = 50;
  MemoryFiles files = numberedFiles(kFiles);
  for (std::size_t window : {1u, 3u, 20u}) {
    WindowWatch watch(files, window);
    PrefetchOpener prefetch(watch, {.threads = 2, .window = window});
    readAheadThenServe(prefetch, watch, kFiles, window);
    EXPECT_EQ(watch.overruns(), std::vector<std::string>{}) << "window " << window;
  }
}

// The walk is told that it is awaited (awaitsPaths) when the reading ran out of files for want of
// paths, and no longer once it runs out with its window full, where it waits for the reader and a
// faster walk would not help; a complete list awaits nothing.
TEST(PrefetchOpenerTest, SaysThatItAwaitsPathsWhileItsReadingRunsOutOfPathsNotOfRoom) {
  constexpr int kWindow = 8;
  MemoryFiles files = numberedFiles(kWindow + 1);
  PrefetchOpener prefetch(files, {.threads = 1, .window = kWindow});
  const auto waitUntilAwaits = [&](bool awaits) {
    while (prefetch.awaitsPaths() != awaits) std::this_thread::yield();
  };
  waitUntilAwaits(true);  // the thread found no path to read
  // All in one hand-over: added one by one, the thread could run out of the paths added so far
  // before the last came, and wait for paths again.
  std::vector<std::string> paths;
  for (int i = 0; i <= kWindow; ++i) paths.push_back("f" + std::to_string(i));
  prefetch.add(std::span<const std::string>(paths));
  waitUntilAwaits(false);  // it read its window, and waits for the reader
  for (int i = 0; i <= kWindow; ++i) {
    OpenedFile opened = prefetch.open("f" + std::to_string(i));
    ASSERT_EQ(opened.outcome, OpenOutcome::Opened) << i;
  }
  prefetch.finish();
  EXPECT_FALSE(prefetch.awaitsPaths());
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
  constexpr int kFiles = 128;
  MemoryFiles files = numberedFiles(kFiles);
  for (bool waits : {false, true}) {
    CountingOpener counted(files);
    WindowWatch watch(counted, kFiles);
    WaitingOpener device(watch, waits);
    PrefetchOpener prefetch(device, {.threads = 4, .window = kFiles, .waits = &countedWaits});
    EXPECT_EQ(prefetch.threads(), 1u);
    // The whole list fits the window: the pool reads it all before anything is served. Each
    // read is recorded before it is handed over, so the count is final once all are served.
    readAheadThenServe(prefetch, watch, kFiles, kFiles);
    EXPECT_EQ(prefetch.threads(), waits ? 4u : 1u) << (waits ? "waiting" : "cached") << " reads";
    EXPECT_EQ(counted.total(), kFiles);
  }
}

// Stands in for a device whose reads the test lets through: every open is held until the test
// allows it, and the opener tells how many are held and which threads opened files.
class GatedOpener : public FileOpener {
 public:
  explicit GatedOpener(FileOpener& files) : files_(files) {}
  OpenedFile open(const std::string& path) override {
    std::unique_lock lock(mutex_);
    openers_.insert(std::this_thread::get_id());
    ++held_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return allowed_ > 0; });
    --held_;
    --allowed_;
    return files_.open(path);  // under the lock: the files count their opens
  }
  void allow(std::size_t opens) {
    std::lock_guard lock(mutex_);
    allowed_ += opens;
    changed_.notify_all();
  }
  void waitUntilHolding(std::size_t opens) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return held_ >= opens; });
  }
  bool openedBy(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    return openers_.count(thread) > 0;
  }

 private:
  FileOpener& files_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t held_ = 0;
  std::size_t allowed_ = 0;
  std::set<std::thread::id> openers_;
};

std::uint64_t neverWaits() { return 0; }

// On a warm cache the reading pool grows on a spare processor as soon as the reader finds the
// file it opens not read yet while the pool's thread is busy, and while one is spare the reader
// waits for that file rather than read later ones itself. Without a share it reads them itself,
// as on a machine with no processor to spare.
TEST(PrefetchOpenerTest, AReaderThatFindsItsFilesNotReadGrowsThePoolOnASpareProcessor) {
  constexpr int kFiles = 40;
  MemoryFiles files = numberedFiles(kFiles);
  for (bool withShare : {true, false}) {
    GatedOpener device(files);
    SpareProcessors spare(4);
    PrefetchOpener prefetch(device, {.threads = 4,
                                     .window = 64,
                                     .waits = &neverWaits,
                                     .processors = {.spare = withShare ? &spare : nullptr}});
    for (int i = 0; i < kFiles; ++i) prefetch.add("f" + std::to_string(i));
    prefetch.finish();
    device.waitUntilHolding(1);  // the pool's thread reads its first claim, f0 to f3
    std::thread reader([&] {
      for (int i = 0; i < kFiles; ++i) {
        OpenedFile opened = prefetch.open("f" + std::to_string(i));
        ASSERT_EQ(opened.outcome, OpenOutcome::Opened) << i;
        EXPECT_EQ(opened.source->size(), std::to_string(i).size()) << i;
      }
    });
    // The reader comes to f0, not read yet. With a share a second thread starts and reads f4
    // on, while the reader waits for f0 (it holds the lock until it waits, so the new thread
    // can take its claim only then). Without a share the reader reads f4 on itself.
    device.waitUntilHolding(2);
    EXPECT_EQ(prefetch.threads(), withShare ? 2u : 1u);
    EXPECT_EQ(device.openedBy(reader.get_id()), !withShare);
    if (withShare) {
      EXPECT_TRUE(prefetch.readerWaits());
    }
    device.allow(kFiles);
    reader.join();
    // Once the device lets everything through, the pool may grow further, on the processors
    // it takes.
    EXPECT_EQ(spare.left(), withShare ? 5u - prefetch.threads() : 4u);
  }
}

// Stands in for a disk whose open of one file throws std::bad_alloc.
class ThrowingOpener : public FileOpener {
 public:
  ThrowingOpener(FileOpener& inner, std::string throwsOn)
      : inner_(inner), throwsOn_(std::move(throwsOn)) {}
  OpenedFile open(const std::string& path) override {
    if (path == throwsOn_) throw std::bad_alloc();
    return inner_.open(path);
  }

 private:
  FileOpener& inner_;
  const std::string throwsOn_;
};

// Tells when a path has been opened.
class OpenWatch : public FileOpener {
 public:
  explicit OpenWatch(FileOpener& inner) : inner_(inner) {}
  OpenedFile open(const std::string& path) override {
    {
      std::lock_guard lock(mutex_);
      opened_.insert(path);
      changed_.notify_all();
    }
    return inner_.open(path);
  }
  void waitUntilOpened(const std::string& path) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return opened_.count(path) > 0; });
  }

 private:
  FileOpener& inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> opened_;
};

// The reading threads make something of the files that open, from the head they read and the
// rest of the file, while they keep half a window or more ahead of the reader, and the reader
// takes it in list order instead of opening the file. Before the reader starts, the threads read
// a whole window: the files claimed in its second half are made, those from f160 on whatever
// the claims' size; told to make every file, they make all of them, however little ahead. A file
// that does not open, whose open throws or whose maker throws has nothing made: the reader opens
// it, with the outcome or the failure it has without the read-ahead.
TEST(PrefetchOpenerTest, TheReadingThreadsMakeWhatTheReaderTakesOfTheFilesThatOpen) {
  constexpr int kFiles = 400;
  constexpr std::size_t kWindow = 256;
  MemoryFiles files;
  for (int i = 0; i < kFiles; ++i)
    files.add("f" + std::to_string(i), "bytes of file " + std::to_string(i));
  files.remove("f170");
  files.addUnreadable("f180");
  CountingOpener counted(files);  // the threads open files at once through it
  ThrowingOpener throwing(counted, "f190");
  const MakeAhead make = [](const std::string& path, ByteSource& file, MadeAhead& made) {
    if (path == "f200") throw std::runtime_error("the maker fails on f200");
    std::string bytes(file.size(), '\0');
    // Past the head of 8 bytes the file is read from the device.
    for (std::size_t got = 0; got < bytes.size();)
      got +=
          file.readAt(got, reinterpret_cast<std::uint8_t*>(bytes.data()) + got, bytes.size() - got);
    made.text = path + ": " + bytes;
    made.kind = static_cast<int>(bytes.size());
  };
  const auto fails = [](int i) { return i == 170 || i == 180 || i == 190 || i == 200; };
  for (const auto& [threads, everyFile] : {std::pair{1u, false}, {3u, false}, {3u, true}}) {
    OpenWatch device(throwing);
    PrefetchOpener prefetch(device, {.threads = threads,
                                     .window = kWindow,
                                     .prefixBytes = 8,
                                     .makeAhead = make,
                                     .makesEveryFile = everyFile});
    for (int i = 0; i < kFiles; ++i) prefetch.add("f" + std::to_string(i));
    prefetch.finish();
    device.waitUntilOpened("f" + std::to_string(kWindow - 1));  // the last claim of the window
    EXPECT_EQ(prefetch.takeMadeAhead("f1"), nullptr) << "not the next path: nothing taken";
    int made = 0;
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = "f" + std::to_string(i);
      const std::string bytes = "bytes of file " + std::to_string(i);
      if (const MadeAhead* madeAhead = prefetch.takeMadeAhead(path)) {
        EXPECT_FALSE(fails(i)) << path;
        EXPECT_EQ(madeAhead->text, path + ": " + bytes);
        EXPECT_EQ(madeAhead->kind, static_cast<int>(bytes.size()));
        ++made;
        continue;
      }
      EXPECT_FALSE(i >= 160 && i < 256 && !fails(i)) << path << " was read well ahead";
      EXPECT_FALSE(everyFile && !fails(i)) << path << " was read: every file is made";
      if (i == 190) {
        EXPECT_THROW(prefetch.open(path), std::bad_alloc);
        continue;
      }
      OpenedFile opened = prefetch.open(path);
      ASSERT_EQ(opened.outcome, i == 170   ? OpenOutcome::NotFound
                                : i == 180 ? OpenOutcome::Unreadable
                                           : OpenOutcome::Opened)
          << path;
      if (opened.source) {
        EXPECT_EQ(opened.source->size(), bytes.size()) << path;
      }
    }
    EXPECT_GE(made, everyFile ? kFiles - 4 : 92) << threads << " threads";
  }
}

// What the real open throws comes out of open() for that file, as without the read-ahead,
// whether a reading thread or the reader itself read it; the files after it are served as ever.
TEST(PrefetchOpenerTest, AnOpenThatThrowsComesOutWhereThatFileIsOpened) {
  constexpr int kFiles = 20;
  MemoryFiles files = numberedFiles(kFiles);
  CountingOpener counted(files);
  ThrowingOpener device(counted, "f7");
  const PrefetchOptions options[] = {{.threads = 1, .window = 2}, {.threads = 3, .window = 16}};
  for (const PrefetchOptions& option : options) {
    PrefetchOpener prefetch(device, option);
    for (int i = 0; i < kFiles; ++i) prefetch.add("f" + std::to_string(i));
    for (int i = 0; i < kFiles; ++i) {
      const std::string path = "f" + std::to_string(i);
      if (path == "f7") {
        EXPECT_THROW(prefetch.open(path), std::bad_alloc) << option.threads << " threads";
        continue;
      }
      OpenedFile opened = prefetch.open(path);
      ASSERT_EQ(opened.outcome, OpenOutcome::Opened) << path;
      EXPECT_EQ(opened.source->size(), std::to_string(i).size()) << path;
    }
  }
}

// grimlode-cli's hand-over: a walk on a thread of its own adds the files it finds, and when it
// fails, it ends the list with its failure. The reader gets every file found before, then the
// failure, where it would have learnt that the list is complete.
TEST(PrefetchOpenerTest, AListEndedByAFailedWalkGivesItsFilesThenItsFailure) {
  testing::MemoryFolders tree;
  tree.folders["r\\"] = {{"a.ogf", false, false}, {"s", true, false}, {"z.ogf", false, false}};
  tree.folders["r\\s\\"] = {{"b.ogf", false, false}};
  tree.throwingFolder = "r\\s\\";
  MemoryFiles files;
  files.add("r\\a.ogf", "A");
  CountingOpener counted(files);
  for (unsigned threads : {0u, 2u}) {
    PrefetchOpener prefetch(counted);
    std::thread walk([&] {
      try {
        ScanCallbacks callbacks;
        callbacks.found = [&](const std::string& path) { prefetch.add(path); };
        scanFolderAhead(tree, "r", callbacks, {.threads = threads});
        prefetch.finish();
      } catch (...) {
        prefetch.finish(std::current_exception());
      }
    });
    const auto ready = [&](std::ptrdiff_t index) {
      PrefetchOpener::Wait wait;
      while ((wait = prefetch.waitForPath(index, std::chrono::milliseconds(100))) ==
             PrefetchOpener::Wait::Pending)
        continue;
      return wait == PrefetchOpener::Wait::Ready;
    };
    ASSERT_TRUE(ready(0));
    EXPECT_EQ(prefetch.path(0), "r\\a.ogf");
    EXPECT_EQ(prefetch.open("r\\a.ogf").outcome, OpenOutcome::Opened);
    EXPECT_THROW(ready(1), std::runtime_error) << threads << " listing threads";
    EXPECT_THROW(ready(-1), std::runtime_error) << "at the end of the list";
    walk.join();
  }
}

}  // namespace
}  // namespace grimlode
