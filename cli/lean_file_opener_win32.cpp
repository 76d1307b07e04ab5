/*
 * Opens a file and reads its first 4096 bytes at once, so that a small file is served from memory
 * without another call. The opener hands the handle and the head to a byte source, which owns both
 * and closes the file when it is destroyed. A head shorter than 4096 bytes doubles as the sign
 * that the file ends there, and both the size and later reads rely on that.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "cli/lean_file_opener.h"
#include "platform/win32/utf16.h"

namespace grimlode::cli {
namespace {

constexpr DWORD kHeadBytes = 4096;

// Owns one handle; a copy would close it twice. CreateFileW reports failure as
// INVALID_HANDLE_VALUE, not as null.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Reads at an offset without moving a shared file pointer.
DWORD readAt(HANDLE file, std::uint64_t offset, std::uint8_t* out, DWORD n) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // At the end of the file ReadFile with an OVERLAPPED fails instead of succeeding with no bytes;
  // that comes out as 0 too.
  return ::ReadFile(file, out, n, &got, &at) ? got : 0;
}

// The head was read when the file was opened; a read past it goes to the file.
class HeadFirstSource : public ByteSource {
 public:
  HeadFirstSource(std::unique_ptr<Handle> file, std::vector<std::uint8_t> head)
      : file_(std::move(file)), head_(std::move(head)) {}

  std::uint64_t size() const override {
    if (head_.size() < kHeadBytes) return head_.size();  // the head reached the end
    // Asked once and kept. A file of exactly 4096 bytes gets here as well, since a full head
    // cannot tell whether more follows.
    if (!size_) {
      LARGE_INTEGER size{};
      size_ = ::GetFileSizeEx(file_->get(), &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    }
    return *size_;
  }

  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    // A read that starts in the head stops at its end: offset 4000 with n 500 gives 96 bytes, and
    // the next call continues at 4096.
    if (offset < head_.size()) {
      const std::size_t take = std::min(n, head_.size() - static_cast<std::size_t>(offset));
      std::memcpy(out, head_.data() + offset, take);
      return take;
    }
    if (head_.size() < kHeadBytes) return 0;  // the head already reached the end
    std::size_t copied = 0;
    while (copied < n) {
      // ReadFile counts in a DWORD, so a larger request is split into reads of at most 1 GiB.
      const auto wanted = static_cast<DWORD>(std::min<std::size_t>(n - copied, 1u << 30));
      // The qualifier is needed: inside the class, readAt means the member.
      const DWORD got = cli::readAt(file_->get(), offset + copied, out + copied, wanted);
      if (got == 0) break;
      copied += got;
    }
    return copied;
  }

 private:
  std::unique_ptr<Handle> file_;
  std::vector<std::uint8_t> head_;
  mutable std::optional<std::uint64_t> size_;
};

class LeanFileOpener : public FileOpener {
 public:
  OpenedFile open(const std::string& path) override {
    OpenedFile result;  // not found unless said otherwise
    if (path.empty()) return result;
    const std::wstring widePath = toUtf16(path);
    auto file = std::make_unique<Handle>(::CreateFileW(widePath.c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file->valid()) {
      // Tells a missing path or a folder from a file that exists but cannot be opened.
      const DWORD attributes = ::GetFileAttributesW(widePath.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        result.outcome = OpenOutcome::Unreadable;
      return result;
    }
    thread_local std::vector<std::uint8_t> scratch(kHeadBytes);
    const DWORD got = cli::readAt(file->get(), 0, scratch.data(), kHeadBytes);
    // Cut to the bytes really read, because the head's length marks the end of the file.
    std::vector<std::uint8_t> head(scratch.begin(), scratch.begin() + got);
    result.outcome = OpenOutcome::Opened;
    result.source = std::make_unique<HeadFirstSource>(std::move(file), std::move(head));
    return result;
  }
};

}  // namespace

std::unique_ptr<FileOpener> makeLeanFileOpener() { return std::make_unique<LeanFileOpener>(); }

}  // namespace grimlode::cli
