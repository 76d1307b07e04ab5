/*
 * Pins down how a Value turns into text and into an integer, when two are equal, and how integers
 * become hex digits and characters.
 */
#include "core/value.h"

#include <gtest/gtest.h>

namespace grimlode {
namespace {

TEST(Value, PrintsEachKind) {
  EXPECT_EQ(Value().toText(), "");
  EXPECT_EQ(Value(1234).toText(), "1234");
  EXPECT_EQ(Value(-7).toText(), "-7");
  EXPECT_EQ(Value(3.0).toText(), "3");  // a whole real has no decimal point
  EXPECT_EQ(Value(0.0).toText(), "0");
  EXPECT_EQ(Value("as is %1").toText(), "as is %1");
}

TEST(Value, ReadsAsInteger) {
  struct Case {
    Value value;
    std::int32_t expected;
  };
  // A real goes to the nearest integer and stops at the largest one. Text gives its sign and
  // leading digits and wraps at 32 bits instead: 4294967297 is 2^32 + 1, hence 1.
  const Case cases[] = {
      {Value(), 0},
      {Value(42), 42},
      {Value(2.5), 2},  // ties to even
      {Value(3.5), 4},
      {Value(-1.6), -2},
      {Value("32abc"), 32},
      {Value("+17"), 17},
      {Value("-5x"), -5},
      {Value("abc"), 0},
      {Value(" 12"), 0},  // blanks are not skipped
      {Value(""), 0},
      {Value("-"), 0},
      {Value("4294967297"), 1},  // wraps
      {Value(1e300), 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.toInteger(), c.expected) << c.value.toText();
}

TEST(Value, EqualityNeedsSameKindAndPayload) {
  EXPECT_EQ(Value(), Value());
  EXPECT_FALSE(Value() == Value(0));
  // The same number in another kind: nothing is converted before comparing.
  EXPECT_FALSE(Value(1) == Value(1.0));
  EXPECT_EQ(Value(-1), Value(-1));
  EXPECT_FALSE(Value(-1) == Value(3));
}

TEST(Value, HexAndCharConversions) {
  EXPECT_EQ(integerToHex(0, 2), "00");
  EXPECT_EQ(integerToHex(10, 2), "0A");
  EXPECT_EQ(integerToHex(255, 2), "FF");
  // The 2 is the least number of digits, not a limit.
  EXPECT_EQ(integerToHex(256, 2), "100");
  EXPECT_EQ(integerToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(integerToChar(65), "A");
  // Just the low byte counts: 322 leaves 66.
  EXPECT_EQ(integerToChar(256 + 66), "B");
  // One zero character, not an empty string.
  EXPECT_EQ(integerToChar(0), std::string(1, '\0'));
}

}  // namespace
}  // namespace grimlode
