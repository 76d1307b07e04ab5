// Text made fit for an edit control: a line too long for it to wrap in reasonable time is cut
// short, with a mark (docs/design.md, "Strings cut at 4096 bytes").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace grimlode {

// Longest line, in characters, that the program's windows show whole.
inline constexpr std::size_t kLongestShownLine = 4096;
// Put after a line that was cut.
inline constexpr std::string_view kCutMark = "…";

// Cuts every line (lines end with CR LF) longer than maxChars characters to maxChars characters
// followed by kCutMark. UTF-8 characters are never split. Other text is returned unchanged.
std::string shortenLongLines(std::string_view text, std::size_t maxChars = kLongestShownLine);

}  // namespace grimlode
