// How often a thread has waited, as the system counts it: the read-ahead pools grow only while
// their reads and listings keep waiting for the device.
#pragma once

#include <cstdint>

namespace grimlode {

// The number of times the calling thread has given up the processor to wait (for the device,
// or anything else it blocked on), or null where the system cannot tell.
using ThreadWaitCounter = std::uint64_t (*)();

// The system's counter; null where the system keeps no cheap count of a thread's waits.
ThreadWaitCounter systemThreadWaitCounter();

}  // namespace grimlode
