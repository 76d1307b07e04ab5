/*
 * Turns an option's text into a whole number within the rule's range, or into a reason for
 * refusing it. readNumber settles the base, gathers digits through digitValue, then refuses in
 * order: negative, not a number, too large, too small. The reason is written only on refusal.
 */
#include "cli/number_argument.h"

namespace grimlode::cli {
namespace {

int digitValue(char c, int base) {
  // Starting at base makes a character that is no digit end as -1, like 'a' in base 10.
  int value = base;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

std::string range(const NumberRule& rule) {
  return std::to_string(rule.least) + " to " + std::to_string(rule.most);
}

std::string expected(const NumberRule& rule) {
  return rule.hexadecimal ? "a decimal number, or a hexadecimal one after 0x, from " + range(rule)
                          : "a whole number from " + range(rule);
}

}  // namespace

std::optional<std::int64_t> readNumber(std::string_view text, const NumberRule& rule,
                                       std::string& reason) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  std::string_view digits = text;
  int base = 10;
  if (rule.hexadecimal && digits.size() > 2 && digits[0] == '0' &&
      (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  // "-5" is told as negative, "-x" as not a number.
  if (!digits.empty() && digits.front() == '-' && digits.size() > 1 &&
      digitValue(digits[1], base) >= 0) {
    reason = quoted + " is negative: give " + expected(rule);
    return std::nullopt;
  }
  bool tooLarge = false;
  std::int64_t value = 0;
  for (const char c : digits) {
    const int digit = digitValue(c, base);
    if (digit < 0) {
      digits = {};
      break;
    }
    // Tested before multiplying, so value cannot overflow: with most 64, "65" stops at 6 > (64 -
    // 5) / 10. The loop goes on, since a later bad character outranks the size.
    if (value > (rule.most - digit) / base) tooLarge = true;
    if (!tooLarge) value = value * base + digit;
  }
  if (digits.empty()) {
    reason = (text.empty() ? std::string("an empty text") : quoted) + " is not a number: give " +
             expected(rule);
    return std::nullopt;
  }
  if (tooLarge || value > rule.most) {
    reason = quoted + " is too large: give " + expected(rule);
    return std::nullopt;
  }
  if (value < rule.least) {
    reason = quoted + " is too small: give " + expected(rule);
    return std::nullopt;
  }
  return value;
}

}  // namespace grimlode::cli
