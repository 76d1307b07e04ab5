// Memory that runs out on the window thread at a scan's start, stop or close: the program does
// not end through std::terminate, a start that cannot be made ends its scan with the
// out-of-memory line, and the next scan runs. This program's own operator new makes the
// failure: armed for the calling thread only, it refuses the allocation a given number of
// allocations on.
#include <cstdlib>
#include <new>

#include "tests/session/scan_runner_fixture.h"

namespace {

// Allocations on this thread that succeed before the one refused; negative: none is refused.
thread_local long allocationsBeforeRefusal = -1;
thread_local bool allocationRefused = false;

void* allocate(std::size_t size) {
  if (allocationsBeforeRefusal >= 0 && allocationsBeforeRefusal-- == 0) {
    allocationRefused = true;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace grimlode::testing {
namespace {

constexpr int kFiles = 20;

// The runner's state before the call that meets the refused allocation.
enum class Before {
  ScanEnded,  // a scan has ended; its worker has not been joined
  ScanHeld,   // a scan's worker is held at a gate in the walk
};

struct Call {
  const char* name;
  Before before;
  std::function<void(ScanRunner&)> call;
  bool startsAScan;  // else the scan before it goes on (held) or is over
};

class OutOfMemoryTest : public ScanRunnerTest {
 protected:
  void SetUp() override {
    ScanRunnerTest::SetUp();
    makeTree(kFiles);
  }
};

// Every allocation of the call is refused in turn, one per round, until a round meets none.
TEST_F(OutOfMemoryTest, AnAllocationRefusedAtTheStartStopOrCloseEndsNoProgram) {
  const Shown expected = synchronous("r", true);
  folders.gateEntry = "a3.ogf";
  const std::string outOfMemory = scanFailedLine(WorkerFailure::OutOfMemory, "") + "\r\n";
  const std::vector<Call> calls = {
      {"a start after a scan", Before::ScanEnded, [](ScanRunner& scan) { scan.start("r", true); },
       true},
      {"a start while a scan is held", Before::ScanHeld,
       [](ScanRunner& scan) { scan.start("r", true); }, true},
      {"Esc while a scan is held", Before::ScanHeld,
       [](ScanRunner& scan) { scan.stop(ScanRunner::Stop::Report); }, false},
      {"a close while a scan is held", Before::ScanHeld,
       [](ScanRunner& scan) { scan.stop(ScanRunner::Stop::Silent); }, false},
      {"the wait at the close", Before::ScanEnded,
       [](ScanRunner& scan) { EXPECT_TRUE(scan.waitForWorkers(kDeadline)); }, false},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    bool refused = true;
    for (long allowed = 0; refused && allowed < 1000; ++allowed) {
      SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
      // Every worker joined: the list of those to be joined has no room, and the next start
      // after the one below needs some.
      ASSERT_TRUE(runner.waitForWorkers(kDeadline));
      folders.gate.close();
      runner.start("r", true);
      if (c.before == Before::ScanEnded) {
        folders.gate.open();
        showUntilEnd();
      } else {
        ASSERT_TRUE(folders.gate.waitUntilReached());
      }
      allocationRefused = false;
      allocationsBeforeRefusal = allowed;
      EXPECT_NO_THROW(c.call(runner));
      allocationsBeforeRefusal = -1;
      refused = allocationRefused;
      folders.gate.open();
      if (c.startsAScan) {
        const Shown shown = showUntilEnd();
        if (refused) {
          EXPECT_TRUE(shown.rows.empty());
          EXPECT_EQ(shown.log, outOfMemory);
        } else {
          expectSameShown(shown, expected);
        }
      } else if (runner.active()) {
        showUntilEnd();
      }
      ASSERT_TRUE(runner.waitForWorkers(kDeadline));
      // The runner goes on serving scans.
      runner.start("r", true);
      expectSameShown(showUntilEnd(), expected);
    }
    EXPECT_FALSE(refused) << "the call still allocates after 1000 allocations";
  }
}

}  // namespace
}  // namespace grimlode::testing
