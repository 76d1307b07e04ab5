#include "app/saved_lines_file.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "core/saved_lines.h"
#include "platform/win32/system_path.h"
#include "platform/win32/utf16.h"

namespace grimlode {
namespace {

// More than any folder name needs; a larger file is read up to this size.
constexpr DWORD kMaxFileBytes = 64u << 20;

struct FileCloser {
  void operator()(HANDLE file) const { CloseHandle(file); }
};
using FileHandle = std::unique_ptr<void, FileCloser>;

// The name of the new file that is written before it replaces the saved one.
constexpr char kNewFileSuffix[] = ".new";

FileHandle openFile(const std::string& name, DWORD access, DWORD share, DWORD disposition,
                    DWORD flags = 0) {
  HANDLE file = CreateFileW(systemPath(name).c_str(), access, share, nullptr, disposition,
                            FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  return FileHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

std::string ansiToUtf8(std::string_view ansi) {
  if (ansi.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
  return toUtf8(wide);
}

// Nothing when a character has no byte in the ANSI code page (no best-fit look-alikes either).
std::optional<std::string> utf8ToAnsi(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  // For a UTF-8 code page WideCharToMultiByte rejects both the no-best-fit flag and the
  // used-default pointer, so the text is passed through before that call.
  if (GetACP() == CP_UTF8) return std::string(utf8);
  const std::wstring wide = toUtf16(utf8);
  BOOL usedDefault = FALSE;
  const int length =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                          nullptr, 0, nullptr, &usedDefault);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      ansi.data(), length, nullptr, &usedDefault);
  if (usedDefault) return std::nullopt;
  return ansi;
}

const AnsiCodec& systemCodec() {
  static const AnsiCodec codec{&ansiToUtf8, &utf8ToAnsi};
  return codec;
}

}  // namespace

void SavedLinesFile::load() {
  const DWORD attributes = GetFileAttributesW(systemPath(fileName_).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return;
  }
  const FileHandle file =
      openFile(fileName_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (!file) return;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return;
  // The cap also makes the cast to DWORD lossless.
  const DWORD wanted = static_cast<DWORD>(std::min<LONGLONG>(size.QuadPart, kMaxFileBytes));
  std::string bytes(wanted, '\0');
  DWORD read = 0;
  if (wanted > 0 && !ReadFile(file.get(), bytes.data(), wanted, &read, nullptr)) return;
  bytes.resize(read);
  // Reached only after every step succeeded, so a failed load keeps the earlier lines. An empty
  // file skips ReadFile and is decoded from no bytes.
  lines_ = decodeSavedFile(bytes, systemCodec());
}

void SavedLinesFile::save() const {
  // Whole or not at all: the lines go into a new file beside the old one, which is moved over
  // it only once written through to the disk. A program killed, or a disk full, halfway
  // through leaves the old file as it was.
  const std::string newName = fileName_ + kNewFileSuffix;
  bool written = false;
  {
    const FileHandle file =
        openFile(newName, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH);
    if (!file) return;
    const std::string bytes = encodeSavedFile(lines_, systemCodec());
    DWORD done = 0;
    written = (bytes.empty() || (WriteFile(file.get(), bytes.data(),
                                           static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                                 done == bytes.size())) &&
              FlushFileBuffers(file.get());
  }
  // A file held open by another program, a read-only one or a folder of that name is not
  // replaced; the new file goes again.
  if (!written || !MoveFileExW(systemPath(newName).c_str(), systemPath(fileName_).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    DeleteFileW(systemPath(newName).c_str());
}

void SavedLinesFile::setText(std::string_view text) { lines_ = splitSavedLines(text); }

std::optional<std::string> SavedLinesFile::line(std::size_t index) const {
  if (index >= lines_.size()) return std::nullopt;
  return lines_[index];
}

}  // namespace grimlode
