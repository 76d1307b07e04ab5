#include "session/log_room.h"

#include <algorithm>

namespace grimlode {

std::size_t logRoomToReserve(const LogRoom& room) {
  if (room.held > kLogRoomCheapLayout) return 0;
  const std::size_t needed = room.held + room.incoming;
  // Again only when the estimate outgrows the room, not whenever it moves a little.
  if (needed <= room.reserved && room.expectedTotal <= room.reserved) return 0;
  // A quarter over the estimate: descriptions later in the run may be longer. Twice what is
  // needed when nothing is known yet, and a little more for the last lines of the report.
  const std::size_t slack = kLogRoomCheapLayout;
  const std::size_t estimated = room.expectedTotal + room.expectedTotal / 4;
  const std::size_t wanted = std::min(std::max(needed * 2, estimated) + slack, kLogRoomLargest);
  return wanted > std::max(needed, room.reserved) ? wanted : 0;
}

std::size_t expectedLogLength(std::size_t logSoFar, std::size_t handled, std::size_t found) {
  if (handled == 0) return 0;
  const double perFile = static_cast<double>(logSoFar) / static_cast<double>(handled);
  const double expected = perFile * static_cast<double>(std::max(found, handled));
  return expected >= static_cast<double>(kLogRoomLargest) ? kLogRoomLargest
                                                          : static_cast<std::size_t>(expected);
}

}  // namespace grimlode
