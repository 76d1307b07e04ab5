// The buffering and the bookkeeping of StandardStream; the writes themselves are the platform's
// (standard_stream_posix.cpp, standard_stream_win32.cpp).
#include "platform/standard_stream.h"

namespace grimlode {
namespace {

// Large enough that a long log goes out in few system calls.
constexpr std::size_t kOutputBuffer = std::size_t{1} << 16;

}  // namespace

bool StandardStream::write(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (state_ != State::Good) return false;
  if (which_ == Which::Error) return writeThrough(text);
  // Whole writes only, so that a console never gets half of a character.
  if (buffer_.size() + text.size() > kOutputBuffer && !flushLocked()) return false;
  if (text.size() >= kOutputBuffer) return writeThrough(text);
  if (buffer_.capacity() < kOutputBuffer) buffer_.reserve(kOutputBuffer);
  buffer_.append(text);
  return true;
}

bool StandardStream::flush() {
  std::lock_guard lock(mutex_);
  return flushLocked();
}

bool StandardStream::flushLocked() {
  if (state_ != State::Good) return false;
  if (buffer_.empty()) return true;
  const bool written = writeThrough(buffer_);
  buffer_.clear();
  return written;
}

StandardStream::State StandardStream::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::string StandardStream::reason() const {
  std::lock_guard lock(mutex_);
  return reason_;
}

std::string_view StandardStream::name() const {
  return which_ == Which::Output ? "standard output" : "standard error";
}

StandardStream& standardOutput() {
  static StandardStream stream(StandardStream::Which::Output);
  return stream;
}

StandardStream& standardError() {
  static StandardStream stream(StandardStream::Which::Error);
  return stream;
}

}  // namespace grimlode
