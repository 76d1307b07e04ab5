// The line rules of "SAV.TXT" over any bytes: no line holds a CR or a zero byte, lines joined
// and split again are the same lines, and what the program would hold after reading the file on
// a system with code page 1251 reads back unchanged after it writes the file.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp1251.h"
#include "core/saved_lines.h"
#include "fuzz/fuzz_input.h"

using namespace grimlode;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = fuzz::bytesOf(data, size);
  const std::string_view text = std::string_view(bytes).substr(0, bytes.find('\0'));

  const std::vector<std::string> lines = splitSavedLines(bytes);
  const auto crs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  if (text.empty() != lines.empty() || lines.size() > crs + 1) std::abort();
  for (const std::string& line : lines) {
    if (line.find_first_of(std::string_view("\r\0", 2)) != std::string::npos) std::abort();
    if (text.find(line) == std::string_view::npos) std::abort();
  }
  if (splitSavedLines(joinSavedLines(lines)) != lines) std::abort();

  // The code page conversion loses nothing: every byte has a character and back.
  for (const std::string& line : lines) {
    if (utf8ToCp1251(cp1251ToUtf8(line)) != line) std::abort();
  }

  const AnsiCodec codec{cp1251ToUtf8, utf8ToCp1251};
  const std::vector<std::string> read = decodeSavedFile(bytes, codec);
  if (!bytes.starts_with(kUtf8Bom) && read.size() != lines.size()) std::abort();
  if (decodeSavedFile(encodeSavedFile(read, codec), codec) != read) std::abort();
  return 0;
}
