// The worker chain: workers started at once run their bodies one at a time in the order they
// were started, the starting thread never waits for one, an exception never leaves a worker's
// thread, and the wait at the close is bounded.
#include "session/worker_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/gate.h"

namespace grimlode::testing {
namespace {

using namespace std::chrono_literals;

// What the bodies did, in order, and how many ran at the same time at most.
struct Record {
  std::mutex mutex;
  std::vector<int> ran;
  int running = 0;
  int mostAtOnce = 0;
  void enter(int body) {
    const std::lock_guard lock(mutex);
    ran.push_back(body);
    mostAtOnce = std::max(mostAtOnce, ++running);
  }
  void leave() {
    const std::lock_guard lock(mutex);
    --running;
  }
};

const WorkerChain::Failed kNoFailure = [](WorkerFailure, const char* what, bool) {
  ADD_FAILURE() << "unexpected failure: " << (what != nullptr ? what : "(no text)");
};

TEST(WorkerChain, WorkersStartedAtOnceRunOneAtATimeInTheOrderStarted) {
  Gate first;
  Record record;
  WorkerChain chain;
  chain.start(
      [&] {
        record.enter(0);
        first.pass();
        record.leave();
      },
      kNoFailure);
  ASSERT_TRUE(first.waitUntilReached());
  // The starting thread goes on while the first body is held: start never waits for it.
  for (int body = 1; body < 6; ++body) {
    chain.start(
        [&record, body] {
          record.enter(body);
          std::this_thread::yield();
          record.leave();
        },
        kNoFailure);
  }
  EXPECT_FALSE(chain.waitForAll(20ms)) << "the first body is still held";
  {
    const std::lock_guard lock(record.mutex);
    EXPECT_EQ(record.ran, std::vector<int>{0}) << "no body runs before the one held has ended";
  }
  first.open();
  ASSERT_TRUE(chain.waitForAll(kDeadline));
  EXPECT_EQ(record.ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(record.mostAtOnce, 1);
}

// Whatever a body throws ends up in its Failed on the worker, and the next worker runs.
TEST(WorkerChain, ExceptionsStayOnTheWorkerAndTheNextOneRuns) {
  struct Case {
    const char* name;
    std::function<void()> body;
    WorkerFailure failure;
    std::string what;  // empty: no text
  };
  const std::vector<Case> cases = {
      {"out of memory", [] { throw std::bad_alloc(); }, WorkerFailure::OutOfMemory, ""},
      {"a standard exception", [] { throw std::runtime_error("the lister failed"); },
       WorkerFailure::Error, "the lister failed"},
      {"anything else", [] { throw 7; }, WorkerFailure::Error, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Seen {
      int calls = 0;
      WorkerFailure failure{};
      std::string what;
      bool joined = false;
    } seen;
    bool nextRan = false;
    {
      WorkerChain chain;
      chain.start(c.body, [&](WorkerFailure failure, const char* what, bool joined) {
        ++seen.calls;
        seen.failure = failure;
        seen.what = what != nullptr ? what : "";
        seen.joined = joined;
        throw std::runtime_error("a Failed that throws is dropped too");
      });
      chain.start([&] { nextRan = true; }, kNoFailure);
      ASSERT_TRUE(chain.waitForAll(kDeadline));
    }
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.failure, c.failure);
    EXPECT_EQ(seen.what, c.what);
    EXPECT_TRUE(seen.joined) << "the body ran: the worker had joined the one before it";
    EXPECT_TRUE(nextRan);
  }
}

// The close waits a bounded time for a worker held in a call that does not return, and leaves
// it to end on its own; once it has ended, the wait joins it at once.
TEST(WorkerChain, WaitAtTheCloseIsBoundedAndJoinsOnceTheWorkersHaveEnded) {
  Gate held;
  WorkerChain chain;
  chain.start([&] { held.pass(); }, kNoFailure);
  ASSERT_TRUE(held.waitUntilReached());
  EXPECT_FALSE(chain.waitForAll(0ms));
  EXPECT_FALSE(chain.waitForAll(30ms));
  held.open();
  EXPECT_TRUE(chain.waitForAll(kDeadline));
  EXPECT_TRUE(chain.waitForAll(0ms)) << "nothing is left to wait for";
}

}  // namespace
}  // namespace grimlode::testing
