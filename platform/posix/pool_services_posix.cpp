// The read-ahead's system services on Linux: the affinity mask, getrusage's voluntary context
// switches, unshare(CLONE_FILES) and madvise(MADV_POPULATE_WRITE).
#include <dirent.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/pool_services.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GRIMLODE_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define GRIMLODE_THREAD_SANITIZER 1
#endif

namespace grimlode {
namespace {

// Each voluntary context switch is a wait for the device (a read or a listing that missed the
// cache) or for anything else the thread blocked on.
std::uint64_t voluntarySwitchesOfThisThread() {
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
  return static_cast<std::uint64_t>(usage.ru_nvcsw);
}

// Closes, in the calling thread's own table, every descriptor above the standard three: those
// the process had open when the table was copied, which stay open to the other threads. The
// standard three stay, so that what the runtime reports from this thread still reaches
// standard error.
[[maybe_unused]] void closeInheritedDescriptors() {
#ifdef CLOSE_RANGE_UNSHARE  // the headers declare close_range (Linux 5.9, glibc 2.34)
  if (::close_range(3, ~0U, 0) == 0 || errno != ENOSYS) return;
#endif
  // Before Linux 5.9: the descriptors this thread's table holds.
  DIR* own = ::opendir("/proc/thread-self/fd");
  if (!own) return;
  std::vector<int> inherited;
  while (const dirent* entry = ::readdir(own)) {
    const int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != ::dirfd(own)) inherited.push_back(fd);
  }
  ::closedir(own);
  for (const int fd : inherited) ::close(fd);
}

}  // namespace

// The processors of the calling thread's affinity mask, which taskset, cgroup cpusets and
// container runtimes narrow; the count of online processors where the mask cannot be read.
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

ThreadWaitCounter systemThreadWaitCounter() {
#ifdef RUSAGE_THREAD
  return &voluntarySwitchesOfThisThread;
#else
  return nullptr;
#endif
}

// Left out under ThreadSanitizer, which models descriptors by their number across the whole
// process and would take one thread's descriptor for another's that has the same number.
bool useOwnFileTable() {
#if defined(CLONE_FILES) && !defined(GRIMLODE_THREAD_SANITIZER)
  // A refusal (a sandbox that forbids it) leaves the thread on the shared table, which works
  // the same, only slower.
  if (::unshare(CLONE_FILES) != 0) return false;
  closeInheritedDescriptors();
  return true;
#else
  return false;
#endif
}

// Linux 5.14 and later; an older system says EINVAL and the pages are mapped as they are first
// written, as without the call.
void mapPagesAhead(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const auto pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // Whole pages only: a page shared with other data is mapped by that data's first write.
  const std::uintptr_t first = (start + pageBytes - 1) & ~(pageBytes - 1);
  const std::uintptr_t end = (start + bytes) & ~(pageBytes - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace grimlode
