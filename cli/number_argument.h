// The numbers of the command line (--offset, --threads): whole numbers in a range, read by the
// program's own rules rather than the parser's, which took "010" as octal, "1e3" as a thousand and
// told "abc" as a failed FLOAT.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace grimlode::cli {

struct NumberRule {
  std::int64_t least;
  std::int64_t most;
  bool hexadecimal = false;  // "0x" or "0X" and hexadecimal digits are taken too
};

// The number text stands for, or nothing with why in reason: decimal digits (leading zeros
// still decimal), or with hexadecimal set, "0x" and hexadecimal digits; no sign, blank or other
// character.
std::optional<std::int64_t> readNumber(std::string_view text, const NumberRule& rule,
                                       std::string& reason);

}  // namespace grimlode::cli
