// unshare(CLONE_FILES) gives the calling thread a copy of the process's table of open files. It
// is left out under ThreadSanitizer, which models descriptors by their number across the whole
// process and would take one thread's descriptor for another's that has the same number.
#include <sched.h>

#include "platform/thread_files.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GRIMLODE_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define GRIMLODE_THREAD_SANITIZER 1
#endif

namespace grimlode {

bool useOwnFileTable() {
#if defined(CLONE_FILES) && !defined(GRIMLODE_THREAD_SANITIZER)
  // A refusal (a sandbox that forbids it) leaves the thread on the shared table, which works
  // the same, only slower.
  return ::unshare(CLONE_FILES) == 0;
#else
  return false;
#endif
}

}  // namespace grimlode
