// A file read once into memory up to a bounded prefix. Reads inside the prefix are served from
// memory; a read beyond it reopens the file (rare: only strings that run past the prefix), so
// every byte still comes out exactly as the file holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file_access.h"

namespace grimlode {

inline constexpr std::size_t kDefaultPrefixBytes = 4096;

class PrefixedFile {
 public:
  // Reads up to prefixBytes from the start of source. fallback reopens path for reads beyond
  // the prefix and must outlive this object.
  PrefixedFile(std::string path, ByteSource& source, std::size_t prefixBytes, FileOpener& fallback);

  std::uint64_t size() const { return size_; }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n);

 private:
  std::string path_;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> prefix_;
  FileOpener& fallback_;
  std::unique_ptr<ByteSource> reopened_;
  bool reopenTried_ = false;
};

// A ByteSource over a shared PrefixedFile, so that several opens can be served from one read.
class PrefixedFileSource : public ByteSource {
 public:
  explicit PrefixedFileSource(std::shared_ptr<PrefixedFile> file) : file_(std::move(file)) {}
  std::uint64_t size() const override { return file_->size(); }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    return file_->readAt(offset, out, n);
  }

 private:
  std::shared_ptr<PrefixedFile> file_;
};

// The outcome of one open with the file's prefix already read (no source for the other
// outcomes).
struct PrefetchedOpen {
  OpenOutcome outcome = OpenOutcome::NotFound;
  std::shared_ptr<PrefixedFile> file;

  OpenedFile serve() const;
};

// Opens path through opener, reads its prefix and closes it again.
PrefetchedOpen readPrefix(FileOpener& opener, const std::string& path, std::size_t prefixBytes,
                          FileOpener& fallback);

}  // namespace grimlode
