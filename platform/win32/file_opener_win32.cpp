#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/file_services.h"
#include "platform/win32/utf16.h"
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

class Win32ByteSource : public ByteSource {
 public:
  Win32ByteSource(FileHandle file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

  std::uint64_t size() const override { return size_; }

  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    constexpr std::size_t kLargestRead = 1u << 30;  // ReadFile counts in DWORDs
    std::size_t copied = 0;
    while (copied < n) {
      const std::uint64_t position = offset + copied;
      // The offset travels in the OVERLAPPED record; the handle itself is synchronous.
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      const auto wanted = static_cast<DWORD>(std::min(n - copied, kLargestRead));
      DWORD got = 0;
      if (!::ReadFile(file_.get(), out + copied, wanted, &got, &at) || got == 0) break;
      copied += got;
    }
    return copied;
  }

 private:
  FileHandle file_;
  std::uint64_t size_;
};

}  // namespace

OpenedFile Win32FileOpener::open(const std::string& path) {
  OpenedFile result;
  const std::wstring widePath = toUtf16(path);
  const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES
                                        : ::GetFileAttributesW(widePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    result.outcome = OpenOutcome::NotFound;
    return result;
  }
  FileHandle file(::CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file.valid() || !::GetFileSizeEx(file.get(), &size)) {
    result.outcome = OpenOutcome::Unreadable;
    return result;
  }
  result.outcome = OpenOutcome::Opened;
  result.source =
      std::make_unique<Win32ByteSource>(std::move(file), static_cast<std::uint64_t>(size.QuadPart));
  return result;
}

std::unique_ptr<FileOpener> makeSystemFileOpener() { return std::make_unique<Win32FileOpener>(); }

}  // namespace grimlode
