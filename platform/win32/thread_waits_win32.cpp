// Windows keeps no per-thread count of voluntary waits that is cheap to read, so the pools that
// would grow by it start all their threads at once.
#include "platform/thread_waits.h"

namespace grimlode {

ThreadWaitCounter systemThreadWaitCounter() { return nullptr; }

}  // namespace grimlode
