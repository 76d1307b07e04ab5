// What the information window's hex memo shows for a file's bytes, built independently of the
// program: the tests compare the control's text with it.
#pragma once

#include <cstdio>
#include <string>

namespace grimlode::gui_test {

inline constexpr size_t kDumpValues = 513;

// The hex memo's text for a file: its first 513 bytes (zeros past its end), 16 values a line.
inline std::string expectedHexMemo(std::string bytes) {
  bytes.resize(kDumpValues, '\0');
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char digits[3];
    std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned char>(bytes[i]));
    text += digits;
    text += (i % 16 == 15 || i + 1 == bytes.size()) ? "\r\n" : "|";
  }
  return text;
}

}  // namespace grimlode::gui_test
