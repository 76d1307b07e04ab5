// The six file operations of the analysis: open, seek, read a 32-bit integer, a byte or a string,
// close. Past the end a read gives zeros or an empty string, with no file open the null value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file_access.h"
#include "core/value.h"

namespace grimlode {

// The longest string a read keeps, in bytes. A longer string keeps its first kLongestKeptString
// bytes followed by kStringCutMark; the rest of it is read past without being kept, so that the
// fields after it are still read at their offsets and one file costs little memory whatever it
// holds. A string line is "<" and the string, and the windows show a line up to
// kLongestShownLine characters: they show a cut string just as they would show it whole.
inline constexpr std::size_t kLongestKeptString = 4096;
// "…" in Windows-1251, the code page of the strings: the same mark the windows put after a line
// they cut.
inline constexpr char kStringCutMark = '\x85';

class OgfStream {
 public:
  OgfStream(FileOpener& opener, FileNotices& notices) : opener_(opener), notices_(notices) {}

  // Closes any open file first. A path naming no file raises one notice and leaves it closed;
  // a file that cannot be opened reads as empty, with no notice.
  void open(const std::string& path);
  // Absolute offset of the next read; ignored with no file open or for a negative offset.
  void seek(std::int64_t offset);
  Value readInt32();  // little-endian, signed; missing bytes count as zero
  Value readByte();   // 0..255; 0 past the end
  // Raw bytes up to a zero byte or the end of the file, cut after kLongestKeptString bytes.
  Value readString();
  void close();

  bool isOpen() const { return open_; }
  // Size of the open file in bytes, 0 when none is open.
  std::uint64_t size() const;

 private:
  std::size_t readBytes(std::uint8_t* out, std::size_t n);
  bool fillBuffer(std::uint64_t offset, std::size_t bytes);

  FileOpener& opener_;
  FileNotices& notices_;
  bool open_ = false;
  std::unique_ptr<ByteSource> source_;  // null for a file that exists but could not be opened
  std::uint64_t position_ = 0;
  std::vector<std::uint8_t> buffer_;  // its first bufferBytes_ hold the file from bufferOffset_
  std::size_t bufferBytes_ = 0;
  std::uint64_t bufferOffset_ = 0;
};

}  // namespace grimlode
