// Text conversions at the Win32 boundary of the tests: UTF-8 inside, UTF-16 and code pages outside.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace grimlode::gui_test {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

// Bytes in the given Windows code page, as UTF-8.
std::string decodeCodePage(std::string_view bytes, UINT codePage);
// UTF-8 text as bytes in the given Windows code page (characters it lacks become '?').
std::string encodeCodePage(std::string_view utf8, UINT codePage);

}  // namespace grimlode::gui_test
