// The path a Win32 file call gets for a path text of the program: its long form ("\\?\..."), in
// UTF-16, so that the system takes every name literally and sets no 260-character limit.
// Relative texts are resolved against the current directory at the time of the call.
#pragma once

#include <string>
#include <string_view>

namespace grimlode {

std::wstring systemPath(std::string_view path);

}  // namespace grimlode
