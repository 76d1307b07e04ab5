#include "cli/json_text.h"

#include <algorithm>

namespace grimlode::cli {

std::string jsonText(const nlohmann::ordered_json& value) {
  // Paths that are not valid UTF-8 keep their other characters; the rest become U+FFFD.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void appendJsonString(std::string& out, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  });
  if (!plain) {
    out += jsonText(std::string(text));
    return;
  }
  out += '"';
  out.append(text);
  out += '"';
}

}  // namespace grimlode::cli
