/*
 * Text crosses between encodings by way of UTF-16: two helpers wrap the Win32 calls for a given
 * code page, and the public functions chain them, so code page bytes become wide text first and
 * UTF-8 second.
 */
#include "wide_text.h"

namespace grimlode::gui_test {
namespace {

std::wstring multiByteToWide(std::string_view bytes, UINT codePage) {
  // Both Win32 conversions treat a length of 0 as an error, so empty text never reaches them.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // The first call only measures. The explicit size is needed because a view need not end in a
  // null, and it keeps a terminator out of the result.
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

std::string wideToMultiByte(std::wstring_view wide, UINT codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::wstring toWide(std::string_view utf8) { return multiByteToWide(utf8, CP_UTF8); }

std::string toUtf8(std::wstring_view wide) { return wideToMultiByte(wide, CP_UTF8); }

std::string decodeCodePage(std::string_view bytes, UINT codePage) {
  return toUtf8(multiByteToWide(bytes, codePage));
}

std::string encodeCodePage(std::string_view utf8, UINT codePage) {
  return wideToMultiByte(toWide(utf8), codePage);
}

}  // namespace grimlode::gui_test
