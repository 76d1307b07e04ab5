/*
 * Checks that a cache placed between the analysis blocks and the file opener lets several readers
 * of one path share a single open within a step. A counting opener beneath the cache shows how
 * often the files are really opened, and a second wrapper tracks how many stay open. A step lasts
 * until endStep; after it, or after another path has been opened, the same path is read again.
 */
#include "core/one_file_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "analysis/description_block.h"
#include "analysis/statistics_block.h"
#include "tests/support/counting_opener.h"
#include "tests/support/memory_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode {
namespace {

using testing::MemoryFiles;
using testing::OgfBuilder;
using testing::RecordedNotices;

// Declaration order matters: the cache is built on the counting opener, which is built on the
// files, and both blocks are built on the cache and the notices, so each member must come after
// those it is given.
struct Step {
  MemoryFiles files;
  CountingOpener counted{files};
  OneFileCache cache{counted, 16};
  RecordedNotices notices;
  TClassMultiElementEx_8B4FC04 statistics{cache, notices};
  TClassMultiElementEx_8B5C560 description{cache, notices};
};

TEST(OneFileCacheTest, CountingAndDescribingOneFileCostOneOpen) {
  Step step;
  step.files.add("m.ogf", OgfBuilder::model("mesh", std::string(40, 'q')).str());
  RecordedNotices directNotices;
  // The expected text comes from a block that reads step.files directly, past the counter, so this
  // reading adds nothing to the opens checked below.
  const std::string expected =
      TClassMultiElementEx_8B5C560(step.files, directNotices).describe("m.ogf");

  step.statistics.doEvent12("m.ogf");
  EXPECT_EQ(step.description.describe("m.ogf"), expected);
  EXPECT_EQ(step.statistics.models().toInteger(), 1);
  // One open for both blocks, and one reopen for the string that runs past the 16-byte prefix.
  EXPECT_EQ(step.counted.opensOf("m.ogf"), 2);
}

// The failed open is remembered like a successful one: the second block asks the cache, learns
// that the file is missing and raises its own notice without a new open.
TEST(OneFileCacheTest, AMissingFileRaisesOneNoticePerBlockFromOneOpen) {
  Step step;
  step.statistics.doEvent12("gone.ogf");
  step.description.describe("gone.ogf");
  EXPECT_EQ(step.notices.paths, (std::vector<std::string>{"gone.ogf", "gone.ogf"}));
  EXPECT_EQ(step.counted.opensOf("gone.ogf"), 1);
  EXPECT_EQ(step.statistics.undefined().toInteger(), 1);
}

// The three opens of a.ogf are the first read, the read after b.ogf took its place, and the read
// after endStep, which finds the file gone. The three counters at 1 show that the changed content
// was read, not the old one.
TEST(OneFileCacheTest, ANewStepOrAnotherPathReadsAnew) {
  Step step;
  step.files.add("a.ogf", OgfBuilder().typeCode(6).str());
  step.files.add("b.ogf", OgfBuilder().typeCode(5).str());
  step.statistics.doEvent12("a.ogf");
  step.statistics.doEvent12("b.ogf");
  step.files.add("a.ogf", OgfBuilder().typeCode(2).str());  // changed on disk
  step.statistics.doEvent12("a.ogf");
  // Without this the last read would repeat the path just held, and be answered from the cache
  // with no third open and no notice.
  step.cache.endStep();
  step.files.remove("a.ogf");
  step.statistics.doEvent12("a.ogf");

  EXPECT_EQ(step.counted.opensOf("a.ogf"), 3);
  EXPECT_EQ(step.statistics.lighting().toInteger(), 1);
  EXPECT_EQ(step.statistics.containers().toInteger(), 1);
  EXPECT_EQ(step.statistics.models().toInteger(), 1);
  EXPECT_EQ(step.notices.paths, (std::vector<std::string>{"a.ogf"}));
}

// Counts the files it has open: each source it hands out is one until it is destroyed.
class LiveFiles : public FileOpener {
 public:
  explicit LiveFiles(FileOpener& inner) : inner_(inner) {}
  OpenedFile open(const std::string& path) override {
    OpenedFile opened = inner_.open(path);
    // A missing file has no source and is passed on as it is, so it is never counted as open.
    if (opened.source) opened.source = std::make_unique<Live>(std::move(opened.source), open_);
    return opened;
  }
  int open_ = 0;

 private:
  struct Live : ByteSource {
    Live(std::unique_ptr<ByteSource> file, int& count) : file_(std::move(file)), count_(count) {
      ++count_;
    }
    ~Live() override { --count_; }
    std::uint64_t size() const override { return file_->size(); }
    std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
      return file_->readAt(offset, out, n);
    }
    std::unique_ptr<ByteSource> file_;
    // Refers to the counter inside LiveFiles, so the opener must outlive every source it hands
    // out.
    int& count_;
  };
  FileOpener& inner_;
};

// Reads on after a short read, as one call may give fewer bytes than asked for. A read of zero
// bytes ends the loop and leaves the rest as zeros, so a truncated source fails the comparison
// instead of looping forever.
std::string bytesOf(ByteSource& source) {
  std::string bytes(source.size(), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n =
        source.readAt(got, reinterpret_cast<std::uint8_t*>(bytes.data()) + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  return bytes;
}

// The cache keeps the room of a step's file for the next step's, but a file still open after
// its step keeps its own bytes, and a file reopened for bytes past the prefix is closed with
// the step.
TEST(OneFileCacheTest, AFileKeptPastItsStepKeepsItsBytesAndAReopenedFileClosesWithItsStep) {
  MemoryFiles files;
  // The two models differ in their texts, so bytes left over from one would show up in a
  // comparison with the other.
  const std::string a = OgfBuilder::model("mesh", std::string(40, 'a')).str();
  const std::string b = OgfBuilder::model("bolt", std::string(40, 'b')).str();
  files.add("a.ogf", a);
  files.add("b.ogf", b);
  LiveFiles live(files);
  OneFileCache cache(live, 16);

  OpenedFile kept = cache.open("a.ogf");
  cache.endStep();
  OpenedFile next = cache.open("b.ogf");
  EXPECT_EQ(bytesOf(*kept.source), a) << "a file still open after its step";
  EXPECT_EQ(bytesOf(*next.source), b);
  // Both files are longer than the 16-byte prefix, so reading them whole reopens each one. A total
  // of 2 also means that the opens that fetched the prefixes are already closed.
  EXPECT_EQ(live.open_, 2) << "each read past its prefix reopened its file";
  kept.source.reset();
  next.source.reset();
  // The step of b.ogf is still running here; ending it makes the cache let go of that file as
  // well, which the count of zero depends on.
  cache.endStep();
  EXPECT_EQ(live.open_, 0) << "both reopened files are closed once their step has ended and "
                              "nothing holds them";
  for (const auto& [path, bytes] : {std::pair{"a.ogf", a}, std::pair{"b.ogf", b}}) {
    OpenedFile opened = cache.open(path);
    EXPECT_EQ(bytesOf(*opened.source), bytes) << path << " in the room of the step before";
    opened.source.reset();
    cache.endStep();
    EXPECT_EQ(live.open_, 0) << path;
  }
}

}  // namespace
}  // namespace grimlode
