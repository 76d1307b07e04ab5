/*
 * Checks how IntegerArray converts what it is given (an empty value to 0, 2.6 to 3, "77z" to 77)
 * and that get yields no value outside the stored range.
 */
#include "analysis/integer_array.h"

#include <gtest/gtest.h>

#include "core/value.h"

namespace grimlode {
namespace {

TEST(IntegerArray, AddsConvertedValuesAndGetsByIndex) {
  IntegerArray array;
  array.add(Value());
  array.add(Value(2.6));
  array.add(Value("77z"));
  array.addInteger(255);
  EXPECT_EQ(array.count(), 4u);
  EXPECT_EQ(array.get(0), 0);
  EXPECT_EQ(array.get(1), 3);
  EXPECT_EQ(array.get(2), 77);
  EXPECT_EQ(array.get(3), 255);
  EXPECT_FALSE(array.get(4).has_value());
  EXPECT_FALSE(array.get(-1).has_value());
  array.clear();
  EXPECT_EQ(array.count(), 0u);
}

}  // namespace
}  // namespace grimlode
