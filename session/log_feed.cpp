#include "session/log_feed.h"

#include <chrono>

#include "session/log_room.h"

namespace grimlode {

void LogFeed::show(std::string_view text, std::size_t expectedTotal) {
  // UTF-8 bytes are at least as many as the UTF-16 units they make: the room is never short
  // for that reason.
  if (const std::size_t room =
          logRoomToReserve({memo_.length(), memo_.reserved(), text.size(), expectedTotal}))
    memo_.reserve(room);
  const auto started = std::chrono::steady_clock::now();
  memo_.appendOutOfView(text);
  sizer_.taken(text.size(),
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                   .count());
}

}  // namespace grimlode
