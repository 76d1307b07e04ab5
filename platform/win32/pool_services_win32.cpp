// The pools' system services on Windows, which has no cheap count of a thread's waits, one table of
// handles per process, and no call that maps fresh pages ahead: the processors alone.
#include <thread>

#include "platform/pool_services.h"

namespace grimlode {

unsigned usableProcessors() {
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

// Without a counter, the pools start all their threads at once.
ThreadWaitCounter systemThreadWaitCounter() { return nullptr; }

bool useOwnFileTable() { return false; }

void mapPagesAhead(void*, std::size_t) {}

}  // namespace grimlode
