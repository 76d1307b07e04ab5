// TClassMultiElementEx_8B47C50: appends the 513 leading bytes of a file (from a start offset)
// to an integer array, with zeros past the end of the file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "analysis/integer_array.h"
#include "core/file_access.h"
#include "core/ogf_stream.h"
#include "core/value.h"

namespace grimlode {

class TClassMultiElementEx_8B47C50 {
 public:
  static constexpr std::array<std::string_view, 2> kWorkPoints = {"doEvent1", "doClear"};
  static constexpr std::array<std::string_view, 1> kEventPoints = {"onEvent2"};
  static constexpr std::array<std::string_view, 2> kDataPoints = {"FileName", "Array"};
  static constexpr int kByteCount = 513;

  TClassMultiElementEx_8B47C50(FileOpener& opener, FileNotices& notices);

  // Reads the file named by FileName from the start offset into Array.
  void doEvent1();
  // Keeps the value as the start offset for this and every later read, then reads.
  void doClear(const Value& startOffset);

  // Fired before the bytes are read when the file's size differs from the one seen last.
  std::function<void(std::int32_t size)> onEvent2;
  // Data points: the path to read and the array that receives the values.
  std::function<Value()> FileName;
  std::function<std::shared_ptr<IntegerArray>()> Array;

 private:
  OgfStream stream_;
  Value startCell_;    // null until doClear
  Value sizeMonitor_;  // null until the first read
};

}  // namespace grimlode
