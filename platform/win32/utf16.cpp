/*
 * Converts in two calls of the same system function: without a buffer it returns the length
 * needed, then it fills a string of that length. Input lengths are passed explicitly, so the views
 * need no terminating zero. Empty text returns early, because these functions reject a length of
 * zero.
 */
#include "platform/win32/utf16.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace grimlode {
namespace {

int checkedLength(std::size_t length) {
  // Without this check the cast could give a negative length, and -1 means zero-terminated text.
  if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::length_error("text too long for a Win32 conversion");
  }
  return static_cast<int>(length);
}

}  // namespace

std::wstring toUtf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int inLength = checkedLength(utf8.size());
  const int outLength = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(outLength), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), outLength);
  return wide;
}

std::string toUtf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int inLength = checkedLength(utf16.size());
  const int outLength =
      ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLength, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(outLength), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inLength, narrow.data(), outLength, nullptr,
                        nullptr);
  return narrow;
}

}  // namespace grimlode
