// The `\\?\` form in which Windows file calls take a path literally, built at each call from the
// path text the user sees (docs/design.md, "Files and folders").
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace grimlode {

// The folder that a relative path text starts from, as an absolute path: for an empty drive the
// current directory, for a drive ("C:") that drive's current directory.
using PathBaseLookup = std::function<std::string(std::string_view drive)>;

// The long form of a path text (UTF-8). Forward slashes become backslashes, repeated separators
// one, "." and ".." elements are resolved (never above the drive or the share), and a trailing
// separator stays. Nothing else changes: trailing blanks and dots and device names are kept.
// A relative text ("a\b", "C:a", "\a") is first put after the folder baseOf gives for it. A text
// already in the long form ("\\?\...") or in the system's own form ("\??\...") is returned as it
// is, and so is an empty text. A text whose base cannot be found is returned as it is.
std::string longPathForm(std::string_view path, const PathBaseLookup& baseOf);

}  // namespace grimlode
