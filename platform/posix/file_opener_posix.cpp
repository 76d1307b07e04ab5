#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_services.h"
#include "platform/posix/posix_files.h"

namespace grimlode {
namespace {

// Owns one file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

class PosixByteSource : public ByteSource {
 public:
  PosixByteSource(FileDescriptor fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

  std::uint64_t size() const override { return size_; }

  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    std::size_t copied = 0;
    while (copied < n) {
      const ssize_t got =
          ::pread(fd_.get(), out + copied, n - copied, static_cast<off_t>(offset + copied));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      copied += static_cast<std::size_t>(got);
    }
    return copied;
  }

 private:
  FileDescriptor fd_;
  std::uint64_t size_;
};

}  // namespace

OpenedFile PosixFileOpener::open(const std::string& path) {
  OpenedFile result;
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    result.outcome = OpenOutcome::NotFound;
    return result;
  }
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat opened {};
  if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0) {
    result.outcome = OpenOutcome::Unreadable;
    return result;
  }
  result.outcome = OpenOutcome::Opened;
  result.source =
      std::make_unique<PosixByteSource>(std::move(fd), static_cast<std::uint64_t>(opened.st_size));
  return result;
}

std::unique_ptr<FileOpener> makeSystemFileOpener() { return std::make_unique<PosixFileOpener>(); }

}  // namespace grimlode
