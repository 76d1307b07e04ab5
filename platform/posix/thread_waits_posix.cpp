// The calling thread's voluntary context switches: each is a wait for the device (a read or a
// listing that missed the cache) or for anything else the thread blocked on.
#include <sys/resource.h>

#include "platform/thread_waits.h"

namespace grimlode {
namespace {

std::uint64_t voluntarySwitchesOfThisThread() {
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
  return static_cast<std::uint64_t>(usage.ru_nvcsw);
}

}  // namespace

ThreadWaitCounter systemThreadWaitCounter() {
#ifdef RUSAGE_THREAD
  return &voluntarySwitchesOfThisThread;
#else
  return nullptr;
#endif
}

}  // namespace grimlode
