/*
 * Cuts a command line into parameters by consuming a view from its front, so reaching one means
 * parsing those before it.
 */
#include "core/command_line.h"

namespace grimlode {
namespace {

bool isSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

// Takes the next parameter from the front of `rest`; "" when none is left.
std::string takeParameter(std::string_view& rest) {
  for (;;) {
    while (!rest.empty() && isSeparator(rest.front())) rest.remove_prefix(1);
    // The pair is dropped even when text follows it directly: ""abc yields abc.
    if (!rest.starts_with("\"\"")) break;
    rest.remove_prefix(2);
  }
  bool quoted = false;
  std::size_t length = 0;
  for (; length < rest.size(); ++length) {
    const char c = rest[length];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && isSeparator(c)) {
      break;
    }
  }
  std::string_view parameter = rest.substr(0, length);
  rest.remove_prefix(length);
  if (parameter.size() > 1 && parameter.front() == '"' && parameter.back() == '"') {
    parameter = parameter.substr(1, parameter.size() - 2);
  }
  return std::string(parameter);
}

}  // namespace

std::string commandLineParameter(std::string_view commandLine, int index) {
  std::string parameter;
  // Past the end takeParameter keeps returning an empty text, so too large an index ends as "", as
  // does a negative one.
  for (int i = 0; i <= index; ++i) parameter = takeParameter(commandLine);
  return parameter;
}

}  // namespace grimlode
