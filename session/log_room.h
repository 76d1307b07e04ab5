// The room to give the log memo's buffer once, early, so that the appends that follow do not
// copy the whole text each time (docs/design.md, "The log under Wine").
#pragma once

#include <cstddef>

namespace grimlode {

struct LogRoom {
  std::size_t held = 0;           // characters the memo holds
  std::size_t reserved = 0;       // characters its buffer was given room for (0: none)
  std::size_t incoming = 0;       // characters about to be appended, at most
  std::size_t expectedTotal = 0;  // characters the whole log is expected to have (0: unknown)
};

// Held text up to this length is laid out again quickly (a few thousand short lines).
inline constexpr std::size_t kLogRoomCheapLayout = 64 * 1024;
// Never more room than this at a time (characters); a longer log grows on its own.
inline constexpr std::size_t kLogRoomLargest = std::size_t{128} * 1024 * 1024;

// How many characters of room to give the buffer before the incoming text is appended, or 0
// to leave it as it is: it has room enough, or its text is already too long to move cheaply.
std::size_t logRoomToReserve(const LogRoom& room);

// The length the whole log is expected to reach when the log of `handled` of `found` files
// is `logSoFar` long (0 while no file has been handled).
std::size_t expectedLogLength(std::size_t logSoFar, std::size_t handled, std::size_t found);

}  // namespace grimlode
