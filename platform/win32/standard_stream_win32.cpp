// Standard output and standard error on Windows. A console gets UTF-16 through WriteConsoleW, so
// that the text reads right whatever the console's code page; a file or a pipe gets the UTF-8
// bytes through WriteFile. Both go past the C library, so that every failure is seen with its
// reason.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/standard_stream.h"
#include "platform/win32/utf16.h"

namespace grimlode {
namespace {

HANDLE handleOf(StandardStream::Which which) {
  return ::GetStdHandle(which == StandardStream::Which::Output ? STD_OUTPUT_HANDLE
                                                               : STD_ERROR_HANDLE);
}

// The system's text for an error, without its closing line end.
std::string systemReason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = length > 0 ? std::wstring(text, length) : std::wstring();
  if (text) ::LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' ||
                             reason.back() == L' ' || reason.back() == L'.'))
    reason.pop_back();
  if (reason.empty()) return "error " + std::to_string(error);
  return toUtf8(reason);
}

}  // namespace

StandardStream::StandardStream(Which which) : which_(which) {
  DWORD mode = 0;
  const HANDLE handle = handleOf(which);
  // The null device is a character device too, but not a console.
  console_ = handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
  terminal_ = console_;
}

bool StandardStream::writeThrough(std::string_view text) {
  const HANDLE handle = handleOf(which_);
  DWORD error = ERROR_SUCCESS;
  if (console_) {
    const std::wstring wide = toUtf16(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      // Consoles have taken at most some tens of kilobytes at a time.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
      DWORD written = 0;
      if (!::WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) {
        error = ::GetLastError();
        if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;  // nothing taken, no reason
        break;
      }
      rest.remove_prefix(std::min<std::size_t>(written, rest.size()));
    }
    text = {};
  } else {
    while (!text.empty()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(handle, text.data(), chunk, &written, nullptr) || written == 0) {
        error = ::GetLastError();
        if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;  // nothing taken, no reason
        break;
      }
      text.remove_prefix(written);
    }
  }
  if (error == ERROR_SUCCESS) return true;
  // A pipe whose reader has gone: Windows says that the pipe is being closed (or broken), Wine
  // that it is not connected.
  const bool closedPipe =
      error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
  state_ = closedPipe ? State::ClosedPipe : State::Failed;
  reason_ = systemReason(error);
  return false;
}

}  // namespace grimlode
