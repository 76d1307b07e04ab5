// Tasks posted from several threads run on the one running thread in the order each thread
// posted them; a task that runs a nested loop leaves the next tasks to it, in order, and every
// task has a wake out that runs it, also behind a task that runs a nested loop, and after a wake
// that could not be sent.
#include "session/posted_tasks.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>
#include <vector>

namespace grimlode {
namespace {

TEST(PostedTasks, OneWakePerBurstAndTasksInPostingOrder) {
  int wakes = 0;
  PostedTasks tasks([&] { return ++wakes > 0; });
  std::vector<int> ran;
  for (int i = 0; i < 3; ++i) tasks.post([&ran, i] { ran.push_back(i); });
  EXPECT_EQ(wakes, 1);
  tasks.runPending();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  tasks.post([&ran] { ran.push_back(3); });
  EXPECT_EQ(wakes, 2) << "the queue was empty again";
  tasks.discardPending();
  tasks.runPending();
  EXPECT_EQ(ran.size(), 3u);
}

// A task that shows a message box runs a nested message loop, which takes the next tasks.
TEST(PostedTasks, NestedRunGoesOnWithTheNextTasksInOrder) {
  PostedTasks tasks([] { return true; });
  std::vector<int> ran;
  tasks.post([&] {
    ran.push_back(0);
    tasks.post([&] { ran.push_back(3); });
    tasks.runPending();  // the nested loop
    ran.push_back(-1);
  });
  tasks.post([&] { ran.push_back(1); });
  tasks.post([&] { ran.push_back(2); });
  tasks.runPending();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, -1}));
}

// The window thread's queue as far as wakes go: each wake is one message, and a loop (the main
// loop, or a message box's nested one) runs the tasks once per message it takes.
struct WakeMessages {
  int waiting = 0;
  int failing = 0;  // the next wakes that cannot be sent (a full queue)
  bool send() {
    if (failing > 0) {
      --failing;
      return false;
    }
    ++waiting;
    return true;
  }
  // Takes the messages that wait, one at a time, as a loop does.
  void takeAll(PostedTasks& tasks) {
    while (waiting > 0) {
      --waiting;
      tasks.runPending();
    }
  }
};

// A task that opens a message box runs a nested loop, which only takes messages: the tasks
// queued behind that task, and a task posted while its box is open, each have a wake in the
// queue for the nested loop to take.
TEST(PostedTasks, TasksBehindANestedLoopAndPostsMadeInItHaveAWake) {
  WakeMessages queue;
  PostedTasks tasks([&] { return queue.send(); });
  std::vector<int> ran;
  tasks.post([&] {
    ran.push_back(0);
    tasks.post([&] { ran.push_back(2); });  // as from the scan's worker while the box is open
    queue.takeAll(tasks);                   // the box's loop
    ran.push_back(-1);
  });
  tasks.post([&] { ran.push_back(1); });
  queue.takeAll(tasks);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, -1}));
  tasks.post([&] { ran.push_back(3); });
  queue.takeAll(tasks);
  EXPECT_EQ(ran.back(), 3);
}

// A wake that cannot be sent is not taken for one that is out: the next post sends one.
TEST(PostedTasks, WakeThatFailsIsSentAgainByTheNextPost) {
  WakeMessages queue;
  PostedTasks tasks([&] { return queue.send(); });
  std::vector<int> ran;
  queue.failing = 1;
  EXPECT_FALSE(tasks.post([&] { ran.push_back(0); }));
  queue.takeAll(tasks);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(tasks.post([&] { ran.push_back(1); }));
  queue.takeAll(tasks);
  EXPECT_EQ(ran, (std::vector<int>{0, 1}));
}

// A task that posts its next step: the step waits for another wake, so the running thread
// takes its messages in between.
TEST(PostedTasks, TasksPostedByATaskWaitForTheNextWake) {
  int wakes = 0;
  PostedTasks tasks([&] { return ++wakes > 0; });
  int steps = 0;
  std::function<void()> step = [&] {
    if (++steps < 3) tasks.post(step);
  };
  tasks.post(step);
  for (int round = 1; round <= 3; ++round) {
    EXPECT_EQ(wakes, round);
    tasks.runPending();
    EXPECT_EQ(steps, round);
  }
  EXPECT_EQ(wakes, 3);
}

// Posting threads and the running thread at once: every task runs exactly once, each thread's
// tasks in its order, and a wake comes whenever tasks wait (none is left behind).
TEST(PostedTasks, ConcurrentPostersLoseNothingAndKeepTheirOrder) {
  constexpr int kThreads = 3;
  constexpr int kPerThread = 2000;
  std::mutex mutex;
  std::condition_variable woken;
  int wakes = 0;
  PostedTasks tasks([&] {
    const std::lock_guard lock(mutex);
    ++wakes;
    woken.notify_all();
    return true;
  });
  std::vector<std::vector<int>> seen(kThreads);  // touched by the running thread only
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) tasks.post([&seen, t, i] { seen[t].push_back(i); });
    });
  }
  std::size_t total = 0;
  while (total < static_cast<std::size_t>(kThreads * kPerThread)) {
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(10), [&] { return wakes > 0; }))
          << "tasks wait with no wake; ran " << total;
      wakes = 0;
    }
    tasks.runPending();
    total = 0;
    for (const auto& s : seen) total += s.size();
  }
  for (std::thread& poster : posters) poster.join();
  for (const auto& s : seen) {
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(s[i], i);
  }
}

}  // namespace
}  // namespace grimlode
