// Command-line parameters as the program entry reads them.
#pragma once

#include <string>
#include <string_view>

namespace grimlode {

// Parameter `index` of a whole command line (UTF-8; 0 is the program path), or "" when there is
// none. Parameters are separated by codes 1 to 32 outside double quotes; an empty pair of quotes
// between parameters is skipped like a blank; a parameter longer than one character that begins
// and ends with a quote loses those two quotes.
std::string commandLineParameter(std::string_view commandLine, int index);

inline constexpr std::string_view kInformationSwitch = "/ih";

}  // namespace grimlode
