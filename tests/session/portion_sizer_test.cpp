#include "session/portion_sizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace grimlode {
namespace {

// A control whose every portion costs a fixed part growing with the text it already holds plus
// a part per byte, as Wine's edit control does.
struct ModelControl {
  double perByte;           // milliseconds per byte of the portion
  double fixedPerTextByte;  // milliseconds of fixed part per byte already held
  std::size_t held = 0;

  double take(std::size_t bytes) {
    const double cost =
        fixedPerTextByte * static_cast<double>(held) + perByte * static_cast<double>(bytes);
    held += bytes;
    return cost;
  }
};

struct FeedRun {
  double longest = 0.0;
  double total = 0.0;
  std::size_t portions = 0;
  std::size_t smallest = static_cast<std::size_t>(-1);
};

FeedRun feed(PortionSizer& sizer, ModelControl& control, std::size_t textBytes) {
  FeedRun run;
  while (control.held < textBytes) {
    const std::size_t bytes = std::min(sizer.nextBytes(), textBytes - control.held);
    const double cost = control.take(bytes);
    sizer.taken(bytes, cost);
    run.longest = std::max(run.longest, cost);
    run.total += cost;
    ++run.portions;
    if (control.held < textBytes) run.smallest = std::min(run.smallest, bytes);
  }
  return run;
}

TEST(PortionSizer, PortionsKeepNearTheTargetWhileTheFixedPartGrows) {
  // The 100,000-file log under Wine: 14.6 MB, 0.003 ms a byte, a fixed part that reaches
  // 100 ms at the end.
  const std::size_t text = 14'600'000;
  struct Case {
    double fixedAtEnd;
    double longestAllowed;
    double totalToTextAllowed;
  };
  for (const Case c : {Case{0.0, 260.0, 1.01}, Case{100.0, 260.0, 1.3}, Case{200.0, 330.0, 1.8}}) {
    ModelControl control{0.003, c.fixedAtEnd / static_cast<double>(text)};
    PortionSizer sizer;
    const FeedRun run = feed(sizer, control, text);
    EXPECT_LE(run.longest, c.longestAllowed) << c.fixedAtEnd;
    EXPECT_LE(run.total / (0.003 * static_cast<double>(text)), c.totalToTextAllowed)
        << c.fixedAtEnd;
  }
}

TEST(PortionSizer, AFixedPartBeyondTheTargetStillLeavesHalfTheTargetForText) {
  // Each portion pays 1 s before its first byte: shrinking the portions would only add more
  // such seconds.
  ModelControl control{0.003, 0.0};
  PortionSizer sizer;
  sizer.taken(64 * 1024, 0.003 * 64 * 1024);  // learns the cost per byte while the text is short
  for (int i = 0; i < 5; ++i) {
    const std::size_t bytes = sizer.nextBytes();
    sizer.taken(bytes, 1000.0 + control.perByte * static_cast<double>(bytes));
  }
  EXPECT_NEAR(sizer.fixedMilliseconds(), 1000.0, 1.0);
  EXPECT_NEAR(static_cast<double>(sizer.nextBytes()) * control.perByte, 125.0, 1.0);
}

TEST(PortionSizer, ShortRemaindersAndOneSlowPortionDoNotSwingTheSize) {
  PortionSizer sizer;
  sizer.taken(64 * 1024, 0.002 * 64 * 1024);
  const std::size_t settled = sizer.nextBytes();
  EXPECT_NEAR(static_cast<double>(settled) * 0.002, 250.0, 1.0);

  sizer.taken(100, 50.0);  // the last few lines of a backlog, slow per byte
  EXPECT_EQ(sizer.nextBytes(), settled);

  sizer.taken(settled, 250.0 + 400.0);  // one portion held up by 400 ms
  EXPECT_EQ(sizer.nextBytes(), settled);
}

}  // namespace
}  // namespace grimlode
