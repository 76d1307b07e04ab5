// TClassMultiElementEx_8B3ED2C: turns an array of byte values into hex lines ("48|65|...", closed
// at 48 characters of text, so 16 values) and character lines (closed at 15 characters).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/integer_array.h"

namespace grimlode {

class TClassMultiElementEx_8B3ED2C {
 public:
  static constexpr std::array<std::string_view, 1> kWorkPoints = {"doOperation"};
  static constexpr std::array<std::string_view, 2> kEventPoints = {"onDelete", "onEvent"};
  static constexpr std::array<std::string_view, 1> kVarPoints = {"Var3"};
  static constexpr std::array<std::string_view, 1> kDataPoints = {"Array"};

  // Renders the whole array read through Array; does nothing when it yields no array.
  void doOperation();

  // A hex line is ready.
  std::function<void(const std::string& hexLine)> onDelete;
  // A character line is ready; read it through Var3 while handling the event. The integer is
  // the line's length, or the array's count for the last line.
  std::function<void(std::int32_t)> onEvent;
  // The character line being built: raw byte values, one char per value (code modulo 256).
  const std::string& Var3() const { return charLine_; }
  // Data point: the values to render.
  std::function<std::shared_ptr<IntegerArray>()> Array;

 private:
  std::string hexLine_;
  std::string charLine_;
};

}  // namespace grimlode
