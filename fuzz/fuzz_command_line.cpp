// The parameter splitter of the program entry over any command line: parameters come in one
// run of non-empty texts taken from the line, then nothing; and parameters written out (quoted
// when they hold a blank or another separator) read back as themselves.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "fuzz/fuzz_input.h"

using namespace grimlode;

namespace {

bool isSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

// Pieces of the input between zero bytes, without quotes, empty ones left out.
std::vector<std::string> parametersFrom(std::string_view bytes) {
  std::vector<std::string> parameters;
  std::string current;
  for (const char c : bytes) {
    if (c == '\0') {
      if (!current.empty()) parameters.push_back(current);
      current.clear();
    } else if (c != '"') {
      current += c;
    }
  }
  if (!current.empty()) parameters.push_back(current);
  return parameters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;  // every parameter index walks the line from its start
  const std::string line = fuzz::bytesOf(data, size);

  // Each parameter takes at least one byte, so there are at most as many as bytes.
  int index = 0;
  for (std::string parameter; !(parameter = commandLineParameter(line, index)).empty(); ++index) {
    if (index > static_cast<int>(line.size()) || line.find(parameter) == std::string::npos)
      std::abort();
  }
  for (const int later : {index + 1, index + 7}) {
    if (!commandLineParameter(line, later).empty()) std::abort();
  }

  const std::vector<std::string> parameters = parametersFrom(line);
  std::string written;
  for (const std::string& parameter : parameters) {
    bool blank = false;
    for (const char c : parameter) blank = blank || isSeparator(c);
    // A tab between parameters as well as a blank.
    written += (parameter.size() % 2 == 0 ? " " : "\t");
    written += blank ? "\"" + parameter + "\"" : parameter;
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (commandLineParameter(written, static_cast<int>(i)) != parameters[i]) std::abort();
  }
  if (!commandLineParameter(written, static_cast<int>(parameters.size())).empty()) std::abort();
  return 0;
}
