#include "core/value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace grimlode {

std::string Value::toText() const {
  if (const auto* i = std::get_if<std::int32_t>(&data_)) return std::to_string(*i);
  if (const auto* s = std::get_if<std::string>(&data_)) return *s;
  if (const auto* r = std::get_if<double>(&data_)) {
    // A whole number prints as its digits, with no decimal point.
    if (std::isfinite(*r) && std::trunc(*r) == *r && std::fabs(*r) < 1e18) {
      // The 1e18 bound keeps this cast within long long; 3.0 gives "3" and -0.0 gives "0".
      return std::to_string(static_cast<long long>(*r));
    }
    char buffer[64];
    // Gives the shortest digits that read back as the same double, so 0.1 stays "0.1". No
    // terminator is written; result.ptr marks the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *r);
    return std::string(buffer, result.ptr);
  }
  return {};
}

std::int32_t Value::toInteger() const {
  if (const auto* i = std::get_if<std::int32_t>(&data_)) return *i;
  if (const auto* r = std::get_if<double>(&data_)) return realToInteger(*r);
  if (const auto* s = std::get_if<std::string>(&data_)) return textToInteger(*s);
  return 0;
}

double Value::toReal() const {
  if (const auto* r = std::get_if<double>(&data_)) return *r;
  // The text "2.5" becomes 2.0, since textToInteger stops at the point.
  return static_cast<double>(toInteger());
}

std::shared_ptr<IntegerArray> Value::array() const {
  if (const auto* a = std::get_if<std::shared_ptr<IntegerArray>>(&data_)) return *a;
  return nullptr;
}

std::int32_t textToInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t magnitude = 0;  // wraps like 32-bit arithmetic on overflow
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  // Unsigned negation also covers the lowest value: for "-2147483648" the magnitude stays
  // 2147483648, which casts to the minimum.
  if (negative) magnitude = 0u - magnitude;
  return static_cast<std::int32_t>(magnitude);
}

std::int32_t realToInteger(double real) {
  if (std::isnan(real)) return 0;
  const double rounded = std::nearbyint(real);
  // Clamped before the cast, which is undefined for values outside the 32-bit range; infinities
  // end in these branches too.
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(rounded);
}

std::string integerToHex(std::int32_t value, int minDigits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Unsigned, so the shift brings in zeros and the loop ends for negatives: -1 gives "FFFFFFFF".
  auto bits = static_cast<std::uint32_t>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[bits & 0xFu]);
    bits >>= 4;
  } while (bits != 0);
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
  return digits;
}

std::string integerToChar(std::int32_t value) {
  return std::string(1, static_cast<char>(static_cast<std::uint32_t>(value) & 0xFFu));
}

}  // namespace grimlode
