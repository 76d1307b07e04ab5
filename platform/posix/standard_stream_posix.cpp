// Standard output and standard error on POSIX systems: the bytes go to descriptors 1 and 2 with
// write(2), past the C library's streams, so that every failure is seen with its errno.
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/standard_stream.h"

namespace grimlode {

StandardStream::StandardStream(Which which) : which_(which) {
  terminal_ = ::isatty(which == Which::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

bool StandardStream::writeThrough(std::string_view text) {
  const int fd = which_ == Which::Output ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : ENOSPC;
      // With SIGPIPE ignored, a reader that went away shows as EPIPE; by default the signal
      // ends the program quietly before that.
      state_ = error == EPIPE ? State::ClosedPipe : State::Failed;
      reason_ = std::generic_category().message(error);
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace grimlode
