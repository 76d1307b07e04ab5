// The processors of the calling thread's affinity mask, which taskset, cgroup cpusets and
// container runtimes narrow; the count of online processors where the mask cannot be read.
#include <sched.h>

#include <thread>

#include "platform/processors.h"

namespace grimlode {

unsigned usableProcessors() {
#ifdef CPU_COUNT
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  const unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

}  // namespace grimlode
