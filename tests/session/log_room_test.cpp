/*
 * Checks two calculations on plain numbers, with no control involved: how much room to reserve for
 * a log's text, and how long the whole log is likely to become. Both cap their results at
 * kLogRoomLargest.
 */
#include "session/log_room.h"

#include <gtest/gtest.h>

namespace grimlode {
namespace {

constexpr std::size_t kCheap = kLogRoomCheapLayout;

TEST(LogRoomTest, ReservesOnlyWhileTheTextIsShortAndTheRoomTooSmall) {
  struct Case {
    const char* what;
    LogRoom room;
    // In bytes of room to ask for; 0 leaves the present room as it is.
    std::size_t expected;
  };
  // Each room lists the text's length, its present room, the length being added and the expected
  // whole length, 0 if unknown. The bare estimate is compared with the room, and the quarter goes
  // only into a new reservation: 9,000,000 still fits, though a quarter over it would not.
  const Case cases[] = {
      {"an empty memo and nothing known: twice the text, and the slack",
       {0, 0, 100, 0},
       200 + kCheap},
      {"the estimate of the whole log, a quarter over it",
       {40, 0, 1000, 8'000'000},
       10'000'000 + kCheap},
      {"room enough already", {40, 10'000'000, 1000, 8'000'000}, 0},
      {"exactly room enough", {1000, 2000, 1000, 0}, 0},
      {"the room of the first line, then an estimate",
       {40, 80 + kCheap, 1000, 8'000'000},
       10'000'000 + kCheap},
      {"an estimate grown within the quarter", {1000, 10'000'000 + kCheap, 1000, 9'000'000}, 0},
      {"an estimate grown past the room",
       {1000, 10'000'000 + kCheap, 1000, 16'000'000},
       20'000'000 + kCheap},
      {"a short text that outgrew its room", {kCheap, kCheap, 10, 0}, 2 * (kCheap + 10) + kCheap},
      {"a long text is not moved again", {kCheap + 1, kCheap, 10, 8'000'000}, 0},
      {"a huge estimate is capped", {0, 0, 10, kLogRoomLargest * 2}, kLogRoomLargest},
      {"no room when even the cap is too small", {kCheap, 0, kLogRoomLargest, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logRoomToReserve(c.room), c.expected) << c.what;
  }
}

// Scales the length by found over handled: 5000 * 100 / 10 = 50,000.
TEST(LogRoomTest, ExpectsTheLogOfAllFilesAtTheAverageSoFar) {
  EXPECT_EQ(expectedLogLength(5000, 0, 100), 0u) << "no file handled yet";
  EXPECT_EQ(expectedLogLength(5000, 10, 100), 50'000u);
  EXPECT_EQ(expectedLogLength(5000, 100, 100), 5000u) << "the last file";
  EXPECT_EQ(expectedLogLength(5000, 10, 3), 5000u) << "fewer found than handled: the log so far";
  // The plain product would be 2^70, past a 64-bit size.
  EXPECT_EQ(expectedLogLength(std::size_t{1} << 40, 1, std::size_t{1} << 30), kLogRoomLargest)
      << "no overflow: capped";
}

}  // namespace
}  // namespace grimlode
