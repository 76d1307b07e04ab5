#include "core/prefixed_file.h"

#include <algorithm>
#include <cstring>

namespace grimlode {

PrefixedFile::PrefixedFile(const std::string& path, std::span<const std::uint8_t> head,
                           std::uint64_t size, FileOpener& fallback)
    : fallback_(fallback) {
  refill(path, head, size);
}

void PrefixedFile::refill(const std::string& path, std::span<const std::uint8_t> head,
                          std::uint64_t size) {
  size_ = size;
  prefix_.assign(head.begin(), head.end());
  if (size > head.size())
    path_ = path;
  else
    path_.clear();
  reopened_.reset();
  reopenTried_ = false;
}

std::size_t PrefixedFile::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  if (offset < prefix_.size()) {
    // A short read at the prefix's end; the caller asks again for the rest.
    const auto start = static_cast<std::size_t>(offset);
    const std::size_t take = std::min(n, prefix_.size() - start);
    std::memcpy(out, prefix_.data() + start, take);
    return take;
  }
  // Must come before the reopen: a file held whole has an empty path_.
  if (offset >= size_ || n == 0) return 0;
  if (!reopenTried_) {
    // Set before the attempt, so a failed reopen is not repeated; later reads past the prefix then
    // give 0.
    reopenTried_ = true;
    OpenedFile opened = fallback_.open(path_);
    if (opened.outcome == OpenOutcome::Opened) reopened_ = std::move(opened.source);
  }
  return reopened_ ? reopened_->readAt(offset, out, n) : 0;
}

}  // namespace grimlode
