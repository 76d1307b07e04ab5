// Windows keeps one table of handles per process and offers no table of a thread's own.
#include "platform/thread_files.h"

namespace grimlode {

bool useOwnFileTable() { return false; }

}  // namespace grimlode
