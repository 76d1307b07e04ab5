// Files on POSIX systems: open, one read of the head, close; reads beyond the head are asked of
// the system only when wanted. A folder or a missing path is not found; a file that exists but
// cannot be opened is unreadable, and so is anything that is not a regular file (a FIFO, socket
// or device), which is opened without blocking. Files are opened relative to a handle of their
// folder (FolderHandles).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/file_services.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/folder_handles.h"
#include "platform/posix/posix_files.h"

namespace grimlode {
namespace {

constexpr std::size_t kHeadBytes = 4096;

ssize_t readAtFd(int fd, std::uint8_t* out, std::size_t n, std::uint64_t offset) {
  ssize_t got;
  do {
    got = ::pread(fd, out, n, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

// The head was read when the file was opened; a read past it goes to the file.
class HeadFirstSource : public ByteSource {
 public:
  HeadFirstSource(Descriptor fd, std::vector<std::uint8_t> head, std::uint64_t size)
      : fd_(std::move(fd)), head_(std::move(head)), size_(size) {}

  std::uint64_t size() const override {
    return head_.size() < kHeadBytes ? head_.size() : size_;  // a short head reached the end
  }

  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    if (offset < head_.size()) {
      const std::size_t take = std::min(n, head_.size() - static_cast<std::size_t>(offset));
      std::memcpy(out, head_.data() + offset, take);
      return take;
    }
    if (head_.size() < kHeadBytes) return 0;  // the head already reached the end
    std::size_t copied = 0;
    while (copied < n) {
      const ssize_t got = readAtFd(fd_.get(), out + copied, n - copied, offset + copied);
      if (got <= 0) break;
      copied += static_cast<std::size_t>(got);
    }
    return copied;
  }

 private:
  Descriptor fd_;
  std::vector<std::uint8_t> head_;
  std::uint64_t size_;
};

// A file opened and its head read: the outcome, the bytes read and the size, and the open
// descriptor of a file.
struct OpenedHead {
  HeadRead read;
  Descriptor fd{-1};
};

OpenedHead openAndReadHead(FolderHandles& folders, const std::string& path,
                           std::span<std::uint8_t> head) {
  OpenedHead result;  // not found unless said otherwise
  if (path.empty()) return result;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. It changes
  // nothing for a regular file.
  Descriptor fd(folders.open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    // Tells a missing path from a file that exists but cannot be opened.
    struct stat info {};
    if (errno != ENOENT && errno != ENOTDIR && ::stat(path.c_str(), &info) == 0 &&
        !S_ISDIR(info.st_mode))
      result.read.outcome = OpenOutcome::Unreadable;
    return result;
  }
  // The head first: a regular file that ends inside it has its size known by the read, and
  // only a failed (a FIFO or socket), empty or full read asks the system what the file is. A
  // seekable device that gives a short head is read as such a file.
  const ssize_t got = readAtFd(fd.get(), head.data(), head.size(), 0);
  const auto bytes = static_cast<std::size_t>(std::max<ssize_t>(got, 0));
  std::uint64_t size = bytes;
  if (got <= 0 || bytes == head.size()) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
      result.read.outcome = OpenOutcome::Unreadable;
      return result;
    }
    if (S_ISDIR(info.st_mode)) return result;  // a folder is not a file
    if (!S_ISREG(info.st_mode)) {
      // A FIFO, socket or device exists but holds no file data.
      result.read.outcome = OpenOutcome::Unreadable;
      return result;
    }
    size = static_cast<std::uint64_t>(info.st_size);
  }
  result.read = {OpenOutcome::Opened, bytes, size};
  result.fd = std::move(fd);
  return result;
}

}  // namespace

PosixFileOpener::PosixFileOpener() : folders_(std::make_unique<FolderHandles>()) {}
PosixFileOpener::~PosixFileOpener() = default;

OpenedFile PosixFileOpener::open(const std::string& path) {
  thread_local std::vector<std::uint8_t> scratch(kHeadBytes);
  OpenedHead opened = openAndReadHead(*folders_, path, scratch);
  OpenedFile result;
  result.outcome = opened.read.outcome;
  if (result.outcome != OpenOutcome::Opened) return result;
  std::vector<std::uint8_t> head(scratch.begin(),
                                 scratch.begin() + static_cast<std::ptrdiff_t>(opened.read.bytes));
  result.source =
      std::make_unique<HeadFirstSource>(std::move(opened.fd), std::move(head), opened.read.size);
  return result;
}

// Reads straight into the caller's head: no source to make and take apart again.
HeadRead PosixFileOpener::readHead(const std::string& path, std::span<std::uint8_t> head) {
  return openAndReadHead(*folders_, path, head).read;
}

std::unique_ptr<FileOpener> makeSystemFileOpener() { return std::make_unique<PosixFileOpener>(); }

}  // namespace grimlode
