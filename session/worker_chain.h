// A chain of worker threads, each started at once and joined by the next before its body runs,
// so that bodies run one at a time and the starting thread never waits for a worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace grimlode {

// Why a worker's body ended by an exception.
enum class WorkerFailure { OutOfMemory, Error };

class WorkerChain {
 public:
  // Called on the worker, in place of letting an exception leave its thread: what it was, its
  // text when known (null otherwise), and whether the worker had got past joining the worker
  // before it (and so ran its body). An exception of its own is dropped.
  using Failed = std::function<void(WorkerFailure failure, const char* what, bool joined)>;

  WorkerChain() = default;
  // Waits for every worker without bound and joins it: for when waitForAll has said that they
  // ended, or they are known to end.
  ~WorkerChain();
  WorkerChain(const WorkerChain&) = delete;
  WorkerChain& operator=(const WorkerChain&) = delete;

  // The starting thread: starts a worker that joins the worker started before it, then runs
  // body. Throws what std::thread throws when no thread can be started, or std::bad_alloc;
  // every worker started before is then still joined as usual.
  void start(std::function<void()> body, Failed failed);
  // The starting thread: waits up to `timeout` for every worker to end and joins them; false
  // when one has not ended (it is inside a call that has not returned).
  bool waitForAll(std::chrono::milliseconds timeout);

 private:
  void run(std::uint64_t link, const std::function<void()>& body, const Failed& failed) noexcept;
  void joinPrevious(std::uint64_t link);
  void joinEnded() noexcept;

  // The starting thread only: the newest worker and its place in the chain.
  std::thread newest_;
  std::uint64_t lastLink_ = 0;

  std::mutex mutex_;
  std::condition_variable ended_;
  int running_ = 0;  // started and not yet at their end
  // The last worker at its end; those started before it ended before it.
  std::uint64_t endedLink_ = 0;
  struct Earlier {
    std::uint64_t link;
    std::thread thread;
  };
  // Workers that a newer one has been started after: each is joined by a later worker, never
  // by the starting thread, or by waitForAll once every worker has ended.
  std::vector<Earlier> toBeJoined_;
};

}  // namespace grimlode
