#include "core/prefixed_file.h"

#include <algorithm>
#include <cstring>

namespace grimlode {

PrefixedFile::PrefixedFile(std::string path, ByteSource& source, std::size_t prefixBytes,
                           FileOpener& fallback)
    : path_(std::move(path)), fallback_(fallback) {
  // Read into scratch space first and keep only what came: most files are far shorter.
  thread_local std::vector<std::uint8_t> scratch;
  if (scratch.size() < prefixBytes) scratch.resize(prefixBytes);
  std::size_t got = 0;
  while (got < prefixBytes) {
    const std::size_t read = source.readAt(got, scratch.data() + got, prefixBytes - got);
    if (read == 0) break;
    got += read;
  }
  prefix_.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(got));
  // A file that ends inside the prefix has its size known without asking the system.
  size_ = got < prefixBytes ? got : source.size();
}

std::size_t PrefixedFile::readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  if (offset < prefix_.size()) {
    // A short read at the prefix's end; the caller asks again for the rest.
    const auto start = static_cast<std::size_t>(offset);
    const std::size_t take = std::min(n, prefix_.size() - start);
    std::memcpy(out, prefix_.data() + start, take);
    return take;
  }
  if (offset >= size_ || n == 0) return 0;
  if (!reopenTried_) {
    reopenTried_ = true;
    OpenedFile opened = fallback_.open(path_);
    if (opened.outcome == OpenOutcome::Opened) reopened_ = std::move(opened.source);
  }
  return reopened_ ? reopened_->readAt(offset, out, n) : 0;
}

OpenedFile PrefetchedOpen::serve() const {
  OpenedFile opened;
  opened.outcome = outcome;
  if (file) opened.source = std::make_unique<PrefixedFileSource>(file);
  return opened;
}

PrefetchedOpen readPrefix(FileOpener& opener, const std::string& path, std::size_t prefixBytes,
                          FileOpener& fallback) {
  PrefetchedOpen result;
  OpenedFile opened = opener.open(path);
  result.outcome = opened.outcome;
  if (opened.outcome == OpenOutcome::Opened && opened.source)
    result.file = std::make_shared<PrefixedFile>(path, *opened.source, prefixBytes, fallback);
  return result;  // the file is closed here, with opened.source
}

}  // namespace grimlode
