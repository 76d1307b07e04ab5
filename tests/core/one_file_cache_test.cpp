/*
 * Runs two analysis blocks over one shared cache and checks how many real opens reach the files
 * underneath. Both blocks read through the cache, the cache goes through a counting opener, and
 * that opener passes to in-memory files, so the count shows what the cache saved. The cache holds
 * the latest file until another path is asked for or endStep is called.
 */
#include "core/one_file_cache.h"

#include <gtest/gtest.h>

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

// Members are built in declaration order, and each takes a reference to one above it, so the files
// must stay first and the blocks last.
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
  // Described straight from the files, so this reference run adds nothing to the open count.
  const std::string expected =
      TClassMultiElementEx_8B5C560(step.files, directNotices).describe("m.ogf");

  step.statistics.doEvent12("m.ogf");
  EXPECT_EQ(step.description.describe("m.ogf"), expected);
  EXPECT_EQ(step.statistics.models().toInteger(), 1);
  // One open for both blocks, and one reopen for the string that runs past the 16-byte prefix.
  EXPECT_EQ(step.counted.opensOf("m.ogf"), 2);
}

TEST(OneFileCacheTest, AMissingFileRaisesOneNoticePerBlockFromOneOpen) {
  Step step;
  step.statistics.doEvent12("gone.ogf");
  step.description.describe("gone.ogf");
  EXPECT_EQ(step.notices.paths, (std::vector<std::string>{"gone.ogf", "gone.ogf"}));
  EXPECT_EQ(step.counted.opensOf("gone.ogf"), 1);
  EXPECT_EQ(step.statistics.undefined().toInteger(), 1);
}

TEST(OneFileCacheTest, ANewStepOrAnotherPathReadsAnew) {
  Step step;
  step.files.add("a.ogf", OgfBuilder().typeCode(6).str());
  step.files.add("b.ogf", OgfBuilder().typeCode(5).str());
  step.statistics.doEvent12("a.ogf");
  step.statistics.doEvent12("b.ogf");
  // The cache moved on to b.ogf, so the next read of a.ogf must see code 2 and count a model.
  step.files.add("a.ogf", OgfBuilder().typeCode(2).str());  // changed on disk
  step.statistics.doEvent12("a.ogf");
  // Without this the cache would still serve the removed a.ogf: two opens instead of three, and no
  // notice.
  step.cache.endStep();
  step.files.remove("a.ogf");
  step.statistics.doEvent12("a.ogf");

  EXPECT_EQ(step.counted.opensOf("a.ogf"), 3);
  EXPECT_EQ(step.statistics.lighting().toInteger(), 1);
  EXPECT_EQ(step.statistics.containers().toInteger(), 1);
  EXPECT_EQ(step.statistics.models().toInteger(), 1);
  EXPECT_EQ(step.notices.paths, (std::vector<std::string>{"a.ogf"}));
}

}  // namespace
}  // namespace grimlode
