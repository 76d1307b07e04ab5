// JSON text as grimlode-cli writes it: compact, UTF-8 kept as it is, invalid UTF-8 replaced by
// U+FFFD, exactly as the JSON library dumps it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace grimlode::cli {

std::string jsonText(const nlohmann::ordered_json& value);
// Appends text as a JSON string. Printable ASCII without quote or backslash (most paths and
// strings) is copied as it is; anything else goes through the library.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace grimlode::cli
