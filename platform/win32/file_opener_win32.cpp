#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/file_services.h"
#include "platform/win32/system_path.h"
#include "platform/win32/win32_files.h"

namespace grimlode {
namespace {

// Owns one file handle.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(FileHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  FileHandle& operator=(FileHandle&&) = delete;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Every system call costs a round trip to the wineserver under Wine, so the source asks for
// no more than a read needs: the size only when someone wants it, and nothing past an end that
// a short read has already shown.
class Win32ByteSource : public ByteSource {
 public:
  explicit Win32ByteSource(FileHandle file) : file_(std::move(file)) {}

  std::uint64_t size() const override {
    if (!knownSize_) {
      LARGE_INTEGER size{};
      knownSize_ =
          ::GetFileSizeEx(file_.get(), &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    }
    return *knownSize_;
  }

  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    constexpr std::size_t kLargestRead = 1u << 30;  // ReadFile counts in DWORDs
    std::size_t copied = 0;
    while (copied < n) {
      const std::uint64_t position = offset + copied;
      if (knownSize_ && position >= *knownSize_) break;
      const auto wanted = static_cast<DWORD>(std::min(n - copied, kLargestRead));
      DWORD got = 0;
      // Sequential reads use the handle's own position; an OVERLAPPED offset costs more under
      // Wine (about 15 us per read), so it is used only to move elsewhere.
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      const bool ok = ::ReadFile(file_.get(), out + copied, wanted, &got,
                                 position == filePosition_ ? nullptr : &at) != FALSE;
      if (!ok) break;
      filePosition_ = position + got;
      copied += got;
      if (got < wanted) {
        knownSize_ = position + got;  // a short read of a file ends at its end
        break;
      }
    }
    return copied;
  }

 private:
  FileHandle file_;
  mutable std::optional<std::uint64_t> knownSize_;
  std::uint64_t filePosition_ = 0;  // where the handle's own position stands
};

}  // namespace

OpenedFile Win32FileOpener::open(const std::string& path) {
  OpenedFile result;  // not found unless said otherwise
  if (path.empty()) return result;
  const std::wstring widePath = systemPath(path);
  // Opening first costs one call for the usual case; the attributes are asked only to tell a
  // missing path or a folder from a file that exists but cannot be opened.
  FileHandle file(::CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD attributes = ::GetFileAttributesW(widePath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      result.outcome = OpenOutcome::Unreadable;
    }
    return result;
  }
  result.outcome = OpenOutcome::Opened;
  result.source = std::make_unique<Win32ByteSource>(std::move(file));
  return result;
}

bool Win32FileOpener::namesAFile(const std::string& path) const {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::unique_ptr<FileOpener> makeSystemFileOpener() { return std::make_unique<Win32FileOpener>(); }

}  // namespace grimlode
