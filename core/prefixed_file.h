// A file read once into memory up to a bounded prefix; a read beyond it reopens the file, so
// every byte still comes out exactly as the file holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/file_access.h"

namespace grimlode {

inline constexpr std::size_t kDefaultPrefixBytes = 4096;

class PrefixedFile : public ByteSource {
 public:
  // A file of `size` bytes whose first bytes are head (all of it when the file is no longer).
  // fallback reopens path for reads beyond the head and must outlive this object.
  PrefixedFile(const std::string& path, std::span<const std::uint8_t> head, std::uint64_t size,
               FileOpener& fallback);

  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override;

  // Makes this the file of path with head and size, as the constructor does, keeping the
  // room of the head before; a file reopened for the one before is closed.
  void refill(const std::string& path, std::span<const std::uint8_t> head, std::uint64_t size);
  // Empties the file, keeping the head's room, and closes a file reopened for it.
  void clear() { refill({}, {}, 0); }

 private:
  std::string path_;  // kept only when the file goes on past its head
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

}  // namespace grimlode
