// UTF-8 <-> UTF-16 at the Win32 boundary: text is UTF-8 inside the program, the W functions take
// UTF-16. Invalid sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace grimlode {

std::wstring toUtf16(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

}  // namespace grimlode
