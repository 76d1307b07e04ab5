#include "session/worker_chain.h"

#include <exception>
#include <new>
#include <utility>

namespace grimlode {
namespace {

// Joins a thread that is at its end. Should the join fail, the thread is let go instead: a
// joinable std::thread that is destroyed ends the program.
void joinOrLetGo(std::thread& thread) noexcept {
  try {
    thread.join();
  } catch (...) {
    try {
      if (thread.joinable()) thread.detach();
    } catch (...) {
    }
  }
}

}  // namespace

WorkerChain::~WorkerChain() {
  {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return running_ == 0; });
  }
  joinEnded();
}

void WorkerChain::start(std::function<void()> body, Failed failed) {
  std::uint64_t link = 0;
  {
    const std::lock_guard lock(mutex_);
    // The room first: should it not be given, the newest worker is still where it was, not in
    // a temporary that the failed push_back would destroy joinable.
    if (newest_.joinable()) {
      toBeJoined_.reserve(toBeJoined_.size() + 1);
      toBeJoined_.push_back({lastLink_, std::move(newest_)});
    }
    link = ++lastLink_;
    ++running_;
  }
  try {
    newest_ = std::thread([this, link, body = std::move(body), failed = std::move(failed)] {
      run(link, body, failed);
    });
  } catch (...) {
    // No thread was started, so none is left to join.
    {
      const std::lock_guard lock(mutex_);
      --running_;
    }
    ended_.notify_all();
    throw;
  }
}

bool WorkerChain::waitForAll(std::chrono::milliseconds timeout) {
  {
    std::unique_lock lock(mutex_);
    if (!ended_.wait_for(lock, timeout, [&] { return running_ == 0; })) return false;
  }
  joinEnded();
  return true;
}

void WorkerChain::joinEnded() noexcept {
  std::vector<Earlier> workers;
  {
    const std::lock_guard lock(mutex_);
    workers.swap(toBeJoined_);
  }
  // Every one is at its end: the joins return at once.
  for (Earlier& worker : workers) joinOrLetGo(worker.thread);
  if (newest_.joinable()) joinOrLetGo(newest_);
}

void WorkerChain::run(std::uint64_t link, const std::function<void()>& body,
                      const Failed& failed) noexcept {
  bool joined = false;
  const auto report = [&](WorkerFailure failure, const char* what) noexcept {
    try {
      failed(failure, what, joined);
    } catch (...) {
    }
  };
  try {
    joinPrevious(link);
    joined = true;
    body();
  } catch (const std::bad_alloc&) {
    report(WorkerFailure::OutOfMemory, nullptr);
  } catch (const std::exception& e) {
    report(WorkerFailure::Error, e.what());
  } catch (...) {
    report(WorkerFailure::Error, nullptr);
  }
  // Under the lock: once it is released, a thread let go (see joinPrevious) touches nothing of
  // the chain.
  const std::lock_guard lock(mutex_);
  --running_;
  endedLink_ = link;
  ended_.notify_all();
}

void WorkerChain::joinPrevious(std::uint64_t link) {
  std::thread previous;
  std::uint64_t previousLink = 0;
  {
    const std::lock_guard lock(mutex_);
    // Only the newest worker started before this one: it joined the ones before it before it
    // ran its body, so once it has ended they all have. Taking older ones too would let a
    // worker that starts late find its own predecessor gone and run beside it.
    auto newest = toBeJoined_.end();
    for (auto worker = toBeJoined_.begin(); worker != toBeJoined_.end(); ++worker) {
      if (worker->link < link && (newest == toBeJoined_.end() || worker->link > newest->link))
        newest = worker;
    }
    if (newest == toBeJoined_.end()) return;
    previousLink = newest->link;
    previous = std::move(newest->thread);
    toBeJoined_.erase(newest);
  }
  try {
    previous.join();
  } catch (...) {
    // The body runs only once the worker before it has ended, joined or not.
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return endedLink_ >= previousLink; });
    lock.unlock();
    joinOrLetGo(previous);
  }
}

}  // namespace grimlode
