#pragma once
// A path as the UTF-8 text the portable core takes.
#include <filesystem>
#include <string>

namespace grimlode::testing {

inline std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

}  // namespace grimlode::testing
