// TClassMultiElementEx_8B5C560: describes one OGF file as a short text of CR LF ended lines.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/file_access.h"
#include "core/ogf_stream.h"

namespace grimlode {

class TClassMultiElementEx_8B5C560 {
 public:
  static constexpr std::array<std::string_view, 1> kWorkPoints = {"doEvent1"};
  static constexpr std::array<std::string_view, 1> kEventPoints = {"onEvent1"};

  TClassMultiElementEx_8B5C560(FileOpener& opener, FileNotices& notices);

  // Describes the file and fires onEvent1 exactly once with the whole text.
  void doEvent1(const std::string& path);

  // The description (UTF-8): "Файл ", "[ path ]  ", "содержит TYPE", then "<string>" lines,
  // every line followed by CR LF.
  std::function<void(const std::string& text)> onEvent1;

  // The same text, returned instead of fired; used by doEvent1.
  std::string describe(const std::string& path);
  // The same text appended to `text`, whose room is kept: a caller that describes file after
  // file into one string allocates next to nothing for it.
  void describe(const std::string& path, std::string& text);

 private:
  OgfStream stream_;
};

}  // namespace grimlode
