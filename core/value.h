// The value that travels between the parts of the program: null, integer, real, string or array.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace grimlode {

// A value can carry the byte array of analysis/integer_array.h, which the core only passes on.
class IntegerArray;

class Value {
 public:
  Value() = default;  // the null value
  Value(std::int32_t integer) : data_(integer) {}
  Value(double real) : data_(real) {}
  Value(std::string text) : data_(std::move(text)) {}
  Value(const char* text) : data_(std::string(text)) {}
  Value(std::shared_ptr<IntegerArray> array) : data_(std::move(array)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(data_); }
  bool isInteger() const { return std::holds_alternative<std::int32_t>(data_); }
  bool isReal() const { return std::holds_alternative<double>(data_); }
  bool isString() const { return std::holds_alternative<std::string>(data_); }
  bool isArray() const { return std::holds_alternative<std::shared_ptr<IntegerArray>>(data_); }

  // Decimal text; a whole real without a decimal point; null as "".
  std::string toText() const;
  // Null 0; real rounded to nearest; text by optional sign and leading digits.
  std::int32_t toInteger() const;
  // An integer widened, a real unchanged, anything else through toInteger.
  double toReal() const;
  std::shared_ptr<IntegerArray> array() const;

  // Same kind and same payload; null equals only null.
  friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

 private:
  std::variant<std::monostate, std::int32_t, double, std::string, std::shared_ptr<IntegerArray>>
      data_;
};

// Text read as an integer: optional "+" or "-", then decimal digits up to the first other
// character; no digit gives 0; blanks are not skipped. Overflow wraps like 32-bit arithmetic.
std::int32_t textToInteger(std::string_view text);
// A real rounded to the nearest integer (ties to even), clamped to the 32-bit range.
std::int32_t realToInteger(double real);
// Upper-case hexadecimal digits, zero-padded to at least minDigits (negatives as 32-bit two's
// complement).
std::string integerToHex(std::int32_t value, int minDigits);
// The one-character text whose byte is value modulo 256.
std::string integerToChar(std::int32_t value);

}  // namespace grimlode
