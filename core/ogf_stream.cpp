#include "core/ogf_stream.h"

#include <algorithm>
#include <cstring>

#include "core/shown_text.h"

namespace grimlode {
namespace {
// Reads are served from one window of the file, so a whole header costs one system read; a
// string that runs on reads ever larger windows, up to kLargestBuffer.
constexpr std::size_t kBufferSize = 4096;
constexpr std::size_t kLargestBuffer = std::size_t{1} << 20;

// The mark comes after more than the windows show of a string line ("<" and the string).
static_assert(kLongestKeptString >= kLongestShownLine);
}  // namespace

void OgfStream::open(const std::string& path) {
  close();
  OpenedFile opened = opener_.open(path);
  if (opened.outcome == OpenOutcome::NotFound) {
    notices_.fileNameNotFound(path);
    return;
  }
  open_ = true;
  source_ = std::move(opened.source);  // stays null for a file that could not be opened
}

void OgfStream::seek(std::int64_t offset) {
  if (!open_ || offset < 0) return;
  position_ = static_cast<std::uint64_t>(offset);
}

std::uint64_t OgfStream::size() const { return source_ ? source_->size() : 0; }

bool OgfStream::fillBuffer(std::uint64_t offset, std::size_t bytes) {
  // The room only grows: a shorter file leaves the rest of it as it was, unread.
  if (buffer_.size() < bytes) buffer_.resize(bytes);
  bufferBytes_ = source_->readAt(offset, buffer_.data(), bytes);
  bufferOffset_ = offset;
  return bufferBytes_ > 0;
}

std::size_t OgfStream::readBytes(std::uint8_t* out, std::size_t n) {
  std::size_t copied = 0;
  while (copied < n && source_) {
    const bool inBuffer = position_ >= bufferOffset_ && position_ < bufferOffset_ + bufferBytes_;
    if (!inBuffer && !fillBuffer(position_, kBufferSize)) break;
    const auto start = static_cast<std::size_t>(position_ - bufferOffset_);
    const std::size_t take = std::min(n - copied, bufferBytes_ - start);
    std::memcpy(out + copied, buffer_.data() + start, take);
    copied += take;
    position_ += take;
  }
  return copied;
}

Value OgfStream::readInt32() {
  if (!open_) return {};
  std::uint8_t bytes[4] = {0, 0, 0, 0};  // bytes past the end count as zero
  readBytes(bytes, 4);
  const std::uint32_t value =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return Value(static_cast<std::int32_t>(value));
}

Value OgfStream::readByte() {
  if (!open_) return {};
  std::uint8_t byte = 0;
  readBytes(&byte, 1);
  return Value(static_cast<std::int32_t>(byte));
}

Value OgfStream::readString() {
  if (!open_) return {};
  std::string text;
  std::uint64_t length = 0;  // of the whole string, kept or not
  while (source_) {
    const bool inBuffer = position_ >= bufferOffset_ && position_ < bufferOffset_ + bufferBytes_;
    const auto window =
        static_cast<std::size_t>(std::clamp<std::uint64_t>(length, kBufferSize, kLargestBuffer));
    if (!inBuffer && !fillBuffer(position_, window)) break;  // the end of the file ends the string
    const auto start = static_cast<std::size_t>(position_ - bufferOffset_);
    const auto* begin = buffer_.data() + start;
    const auto* end = buffer_.data() + bufferBytes_;
    const auto* zero = std::find(begin, end, std::uint8_t{0});
    const auto run = static_cast<std::size_t>(zero - begin);
    const std::size_t room = kLongestKeptString - text.size();
    text.append(reinterpret_cast<const char*>(begin), std::min(run, room));
    length += run;
    position_ += run;
    if (zero != end) {
      ++position_;  // the zero byte is consumed
      break;
    }
  }
  if (length > kLongestKeptString) text += kStringCutMark;
  return Value(std::move(text));
}

void OgfStream::close() {
  open_ = false;
  source_.reset();
  position_ = 0;
  bufferBytes_ = 0;
  bufferOffset_ = 0;
}

}  // namespace grimlode
