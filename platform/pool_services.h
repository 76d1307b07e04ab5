// What the read-ahead's pools ask of the system: the processors, a thread's waits, a thread's own
// table of open files, memory pages mapped ahead (docs/design.md tells why each pays).
#pragma once

#include <cstddef>
#include <cstdint>

namespace grimlode {

// The processors this process may run its threads on (at least 1).
unsigned usableProcessors();

// The number of times the calling thread has given up the processor to wait (for the device,
// or anything else it blocked on), or null where the system cannot tell.
using ThreadWaitCounter = std::uint64_t (*)();
// The system's counter; null where the system keeps no cheap count of a thread's waits.
ThreadWaitCounter systemThreadWaitCounter();

// Gives the calling thread a table of open files of its own, where the system has one: the
// files it opens from then on are open to it alone, and their opens and closes do not wait for
// the other threads'. The table starts with the standard input, output and error alone: what
// the process had open stays open to the other threads, and this one keeps none of it open.
// A thread that calls it must use only the files it opens itself afterwards, and close them
// itself. Returns whether the thread has a table of its own now; it does nothing where the
// system cannot, or refuses.
bool useOwnFileTable();

// Maps the whole pages inside [data, data + bytes) before they are first written, where the
// system can do so in one call; the bytes are left as they are. Does nothing where the system
// cannot.
void mapPagesAhead(void* data, std::size_t bytes);

}  // namespace grimlode
