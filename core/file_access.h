// The file services the analysis needs, behind small interfaces so that the Windows program, the
// command line and the tests can each supply their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace grimlode {

// An opened file: random-access reads, nothing else.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Copies up to n bytes from offset into out and returns how many were copied; 0 at or past
  // the end and on any read error.
  virtual std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) = 0;
};

enum class OpenOutcome {
  NotFound,    // nothing there, an empty path, or a directory
  Unreadable,  // the file exists but cannot be opened for a shared read
  Opened,
};

struct OpenedFile {
  OpenOutcome outcome = OpenOutcome::NotFound;
  std::unique_ptr<ByteSource> source;  // set only when outcome is Opened
};

// What FileOpener::readHead found: the outcome, and for an opened file the bytes read from its
// start and its size.
struct HeadRead {
  OpenOutcome outcome = OpenOutcome::NotFound;
  std::size_t bytes = 0;
  std::uint64_t size = 0;
};

// Opens an existing file read-only, sharing read access, never creating it. Paths are UTF-8.
class FileOpener {
 public:
  virtual ~FileOpener() = default;
  virtual OpenedFile open(const std::string& path) = 0;
  // Opens path, reads its first bytes into head (fewer when the file is shorter) and closes it
  // again: what a scan does with most files. By default open(), reads and the close; an opener
  // that can do it without making a source overrides it.
  virtual HeadRead readHead(const std::string& path, std::span<std::uint8_t> head);
};

inline constexpr std::string_view kFileNotFoundText = "File name not found!";
inline constexpr std::string_view kFileStreamErrorCaption = "File stream Error";

// Receives the notice for a path that names no existing file. The Windows program shows a
// message box (text kFileNotFoundText, caption kFileStreamErrorCaption, OK, no owner); other
// front ends record or print it.
class FileNotices {
 public:
  virtual ~FileNotices() = default;
  virtual void fileNameNotFound(const std::string& path) = 0;
};

}  // namespace grimlode
