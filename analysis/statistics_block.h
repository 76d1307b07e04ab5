// TClassMultiElementEx_8B4FC04: counts OGF files by category and reports the four counts.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "analysis/ogf_type.h"
#include "core/file_access.h"
#include "core/ogf_stream.h"
#include "core/value.h"

namespace grimlode {

// The category doEvent12 counts the file of path in: opens it through stream, reads its type
// code and closes it again.
OgfCategory countedCategory(OgfStream& stream, const std::string& path);

class TClassMultiElementEx_8B4FC04 {
 public:
  static constexpr std::array<std::string_view, 3> kWorkPoints = {"doEvent1", "doEvent11",
                                                                  "doEvent12"};
  static constexpr std::array<std::string_view, 1> kEventPoints = {"onEvent1"};

  TClassMultiElementEx_8B4FC04(FileOpener& opener, FileNotices& notices);

  // Sets the four counters to the integer 0.
  void doEvent1();
  // Fires onEvent1 four times: models, containers, lighting, undefined.
  void doEvent11();
  // Opens the file, reads its type code and counts it in exactly one category.
  void doEvent12(const std::string& path);
  // Counts one file of the category, as doEvent12 counts the file it read: for a file read
  // elsewhere (countedCategory).
  void count(OgfCategory category);

  // One report line (UTF-8).
  std::function<void(const std::string& line)> onEvent1;

  // The counters as they stand; a count starts as the integer 0 and turns real when counted.
  const Value& models() const { return counters_[0]; }
  const Value& containers() const { return counters_[1]; }
  const Value& lighting() const { return counters_[2]; }
  const Value& undefined() const { return counters_[3]; }

 private:
  OgfStream stream_;
  std::array<Value, 4> counters_{Value(0), Value(0), Value(0), Value(0)};
};

}  // namespace grimlode
