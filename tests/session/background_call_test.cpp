// A call run beside the window thread: it runs on a thread of its own, the end waits for it only
// as long as told, and a call that throws still ends.
#include "session/background_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace grimlode {
namespace {

using std::chrono::milliseconds;

// Long enough for any machine; the waits below return as soon as the call has ended.
constexpr milliseconds kLongEnough{60000};

// A call that waits until the test lets it go, as a file call on a share that stopped answering.
struct HeldCall {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  std::thread::id ranOn;

  void operator()() {
    std::unique_lock lock(mutex);
    ranOn = std::this_thread::get_id();
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  }
  void waitUntilEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered; });
  }
  void release() {
    const std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

TEST(BackgroundCall, RunsOnItsOwnThreadAndTheEndWaitsOnlyAsLongAsTold) {
  HeldCall held;
  BackgroundCall call;
  EXPECT_TRUE(call.waitForEnd(milliseconds{0})) << "nothing runs yet";
  ASSERT_TRUE(call.start([&] { held(); }));
  held.waitUntilEntered();
  EXPECT_NE(held.ranOn, std::this_thread::get_id());
  EXPECT_FALSE(call.waitForEnd(milliseconds{0})) << "the call is held";
  EXPECT_FALSE(call.start([] {})) << "one call per object";
  held.release();
  EXPECT_TRUE(call.waitForEnd(kLongEnough));
}

TEST(BackgroundCall, ACallThatThrowsEnds) {
  BackgroundCall call;
  ASSERT_TRUE(call.start([] { throw std::runtime_error("no memory for the path"); }));
  EXPECT_TRUE(call.waitForEnd(kLongEnough));
}

TEST(BackgroundCall, DestroyedAfterItsEndOrBeforeAnyStart) {
  { BackgroundCall never; }
  int ran = 0;
  {
    BackgroundCall call;
    ASSERT_TRUE(call.start([&] { ++ran; }));
    EXPECT_TRUE(call.waitForEnd(kLongEnough));
  }
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace grimlode
