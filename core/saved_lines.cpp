/*
 * Turns the bytes of a saved file into UTF-8 lines and back. Decoding splits first and converts
 * line by line; encoding joins first and converts the whole text, so a single character without an
 * ANSI byte switches the entire file to UTF-8.
 */
#include "core/saved_lines.h"

#include <algorithm>

namespace grimlode {

std::vector<std::string> splitSavedLines(std::string_view bytes) {
  // Without a zero byte find gives npos, which min turns into the size.
  const std::size_t end = std::min(bytes.find('\0'), bytes.size());
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < end) {
    const std::size_t cr = bytes.find('\r', start);
    if (cr == std::string_view::npos || cr >= end) {
      lines.emplace_back(bytes.substr(start, end - start));
      break;
    }
    lines.emplace_back(bytes.substr(start, cr - start));
    start = cr + 1;
    // Skips one LF only: "a\r\n\nb" gives "a" and "\nb". A CR at the very end adds no empty line.
    if (start < end && bytes[start] == '\n') ++start;
  }
  return lines;
}

std::string joinSavedLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

std::vector<std::string> decodeSavedFile(std::string_view bytes, const AnsiCodec& codec) {
  if (bytes.starts_with(kUtf8Bom)) return splitSavedLines(bytes.substr(kUtf8Bom.size()));
  std::vector<std::string> lines = splitSavedLines(bytes);
  for (std::string& line : lines) line = codec.decode(line);
  return lines;
}

std::string encodeSavedFile(const std::vector<std::string>& lines, const AnsiCodec& codec) {
  const std::string utf8 = joinSavedLines(lines);
  // ANSI text that happens to begin with the mark's bytes would read back as UTF-8: mark it too.
  std::optional<std::string> ansi = codec.encode(utf8);
  if (ansi && !ansi->starts_with(kUtf8Bom)) return *ansi;
  return std::string(kUtf8Bom) + utf8;
}

}  // namespace grimlode
