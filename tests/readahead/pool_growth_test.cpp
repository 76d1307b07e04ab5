// When the read-ahead pools start one more thread: on items that waited, two in a row, up to the
// limit; on each item their user found behind, while the pool's share of the spare processors
// lasts, and beyond it on processors another pool gave back; without a wait counter all threads
// start at once. And when they take their items as quiet, with no wait for the device.
#include "readahead/pool_growth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace grimlode {
namespace {

std::uint64_t noWaits() { return 0; }

TEST(PoolGrowthTest, StartsItsFirstThreadsWithACounterAndAllWithout) {
  EXPECT_EQ(PoolGrowth(8, &noWaits).threads(), 1u);
  EXPECT_EQ(PoolGrowth(0, &noWaits).threads(), 0u);
  EXPECT_EQ(PoolGrowth(8, &noWaits, 0).threads(), 0u);
  EXPECT_EQ(PoolGrowth(8, nullptr).threads(), 8u);
  EXPECT_EQ(PoolGrowth(8, nullptr, 0).threads(), 8u);
  EXPECT_FALSE(PoolGrowth(8, nullptr).measureNext());
}

TEST(PoolGrowthTest, GrowsOnTwoWaitingItemsInARowUpToItsLimit) {
  struct Case {
    const char* name;
    unsigned limit;
    std::string waited;  // one letter per measured item: w waited, f did not
    std::string grew;    // one letter per item: + grew, . did not
  };
  const Case cases[] = {
      {"never waits", 4, "ffffffff", "........"},
      {"waits alternately", 4, "wfwfwfwf", "........"},
      {"one wait after each fast item", 4, "fwfwfw", "......"},
      {"keeps waiting", 4, "wwwwwwww", ".+.+.+.."},
      {"a fast item resets the count", 4, "wfwwfw", "...+.."},
      {"already at its limit", 1, "wwww", "...."},
  };
  for (const Case& c : cases) {
    PoolGrowth growth(c.limit, &noWaits);
    std::string grew;
    for (char item : c.waited) grew += growth.record(item == 'w') ? '+' : '.';
    EXPECT_EQ(grew, c.grew) << c.name;
    EXPECT_EQ(growth.threads(),
              1u + static_cast<unsigned>(std::count(grew.begin(), grew.end(), '+')))
        << c.name;
  }
}

TEST(PoolGrowthTest, GrowsOnEachItemBehindWhileItsShareOfTheSpareProcessorsLasts) {
  struct Case {
    const char* name;
    unsigned limit, spare, share;
    std::string behind;  // one letter per item its user wanted: b not done yet, r ready
    std::string grew;    // one letter per item: + grew, . did not
  };
  const Case cases[] = {
      {"never behind", 8, 4, 4, "rrrrrr", "......"},
      {"behind alternately", 8, 4, 4, "brbrbr", "+.+.+."},
      {"keeps behind", 8, 4, 4, "bbbbbbbbbb", "++++......"},
      {"its share is less than what is spare", 8, 4, 2, "bbbbbbbb", "++......"},
      {"its limit comes first", 3, 4, 4, "bbbbbbbb", "++......"},
      {"no processor spare", 8, 0, 4, "bbbbbb", "......"},
  };
  for (const Case& c : cases) {
    SpareProcessors spare(c.spare);
    PoolGrowth growth(c.limit, &noWaits, 1, {.spare = &spare, .most = c.share});
    std::string grew;
    for (char item : c.behind) grew += growth.recordBehind(item == 'b') ? '+' : '.';
    EXPECT_EQ(grew, c.grew) << c.name;
    const auto grown = static_cast<unsigned>(std::count(grew.begin(), grew.end(), '+'));
    EXPECT_EQ(growth.threads(), 1u + grown) << c.name;
    EXPECT_EQ(spare.left(), c.spare - grown) << c.name;
  }
}

TEST(PoolGrowthTest, PoolsShareTheSpareProcessorsAndGrowOnNoneWithoutAShareOrACounter) {
  SpareProcessors spare(3);
  PoolGrowth first(8, &noWaits, 1, {.spare = &spare});
  PoolGrowth second(8, &noWaits, 0, {.spare = &spare});
  for (int item = 0; item < 2; ++item) first.recordBehind(true);
  EXPECT_EQ(first.threads(), 3u);
  EXPECT_TRUE(second.mayGrowOnASpareProcessor());
  for (int item = 0; item < 4; ++item) second.recordBehind(true);
  EXPECT_EQ(second.threads(), 1u) << "the one processor the first left";
  EXPECT_EQ(spare.left(), 0u);
  EXPECT_FALSE(first.mayGrowOnASpareProcessor());
  EXPECT_FALSE(second.mayGrowOnASpareProcessor());

  PoolGrowth withoutShare(8, &noWaits);
  PoolGrowth withoutCounter(8, nullptr, 1, {.spare = &spare});
  SpareProcessors more(4);
  PoolGrowth allAtOnce(2, nullptr, 1, {.spare = &more});
  for (int item = 0; item < 4; ++item) {
    EXPECT_FALSE(withoutShare.recordBehind(true));
    EXPECT_FALSE(allAtOnce.recordBehind(true));
  }
  EXPECT_EQ(withoutShare.threads(), 1u);
  EXPECT_EQ(allAtOnce.threads(), 2u);
  EXPECT_EQ(more.left(), 4u);
  EXPECT_FALSE(withoutShare.mayGrowOnASpareProcessor());
  EXPECT_FALSE(withoutCounter.mayGrowOnASpareProcessor());
}

// The walk's listing threads end with the walk, and the reading, which then has every path and
// most files still to read, may take the processors they had beyond its own share.
TEST(PoolGrowthTest, APoolThatEndedGivesItsProcessorsBackAndTheOtherMayTakeThemBeyondItsShare) {
  SpareProcessors spare(6);
  PoolGrowth listing(8, &noWaits, 0, {.spare = &spare, .most = 3});
  PoolGrowth reading(8, &noWaits, 1, {.spare = &spare, .most = 3});
  for (int item = 0; item < 4; ++item) {
    listing.recordBehind(true);
    reading.recordBehind(true);
  }
  EXPECT_EQ(listing.threads(), 3u);
  EXPECT_EQ(reading.threads(), 4u);
  EXPECT_FALSE(reading.mayGrowOnASpareProcessor()) << "its share is taken";

  listing.giveBackProcessors();
  EXPECT_EQ(spare.left(), 3u);
  std::string grew;
  for (int item = 0; item < 5; ++item) grew += reading.recordBehind(true) ? '+' : '.';
  EXPECT_EQ(grew, "+++..");
  EXPECT_EQ(reading.threads(), 7u);
  EXPECT_EQ(spare.left(), 0u);
  listing.giveBackProcessors();
  EXPECT_EQ(spare.left(), 0u) << "given back once";
}

TEST(PoolGrowthTest, LooksAtFewerItemsWhileNoneWaitsAndAtEachAfterAWaitUntilFull) {
  PoolGrowth growth(3, &noWaits);
  const auto lookAt = [&](int items) {
    std::string measured;
    for (int i = 0; i < items; ++i) measured += growth.measureNext() ? 'm' : '.';
    return measured;
  };
  const auto lookedAtLast = [](int gap) { return std::string(gap - 1, '.') + 'm'; };
  // One item in four at first; the gap doubles with every look at an item that did not wait.
  EXPECT_EQ(lookAt(4), lookedAtLast(4));
  for (int gap : {8, 16, 32, 64, 128, 128}) {
    EXPECT_FALSE(growth.record(false));
    EXPECT_EQ(lookAt(gap), lookedAtLast(gap)) << gap;
  }
  EXPECT_FALSE(growth.record(true));
  EXPECT_EQ(lookAt(1), "m");
  EXPECT_TRUE(growth.record(true));
  EXPECT_EQ(growth.threads(), 2u);
  // Still right after a wait; a fast item after a wait leaves a short gap again.
  EXPECT_EQ(lookAt(1), "m");
  EXPECT_FALSE(growth.record(false));
  EXPECT_EQ(lookAt(8), lookedAtLast(8));
  EXPECT_FALSE(growth.record(true));
  EXPECT_TRUE(growth.record(true));
  EXPECT_EQ(growth.threads(), 3u);
  EXPECT_EQ(lookAt(300), std::string(300, '.')) << "full";
}

TEST(PoolGrowthTest, IsQuietOnlyAfterARunOfLooksFindsNoItemWaiting) {
  EXPECT_FALSE(PoolGrowth(8, nullptr).quiet()) << "no counter, nothing known";
  PoolGrowth growth(8, &noWaits);
  EXPECT_FALSE(growth.quiet()) << "nothing looked at yet";
  // The gap doubles from four to its longest, 128, in five looks at items that did not wait.
  for (int look = 1; look <= 5; ++look) {
    EXPECT_FALSE(growth.quiet()) << look;
    growth.record(false);
  }
  EXPECT_TRUE(growth.quiet());
  growth.record(false);
  EXPECT_TRUE(growth.quiet());
  growth.record(true);
  EXPECT_FALSE(growth.quiet()) << "one waiting item ends it";
  for (int look = 1; look <= 5; ++look) growth.record(false);
  EXPECT_TRUE(growth.quiet());
}

}  // namespace
}  // namespace grimlode
