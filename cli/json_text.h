// JSON text as grimlode-cli writes it: compact, UTF-8 kept as it is, invalid UTF-8 replaced by
// U+FFFD, exactly as the JSON library dumps it; and the bytes of a name that is not valid UTF-8.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace grimlode::cli {

std::string jsonText(const nlohmann::ordered_json& value);
// Appends text as a JSON string, as the library writes it. Well-formed UTF-8 (every path and
// string of a scan, nearly) is copied as it is but for what JSON escapes; a text that is not goes
// through the library, which replaces what is not UTF-8. validUtf8 says what isValidUtf8 would,
// for a caller that has asked it already.
void appendJsonString(std::string& out, std::string_view text);
void appendJsonString(std::string& out, std::string_view text, bool validUtf8);

// Whether the JSON library would write text unchanged: well-formed UTF-8, no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view text);
// RFC 4648 base64, with padding.
std::string base64(std::string_view bytes);

// Appends `"key":` and the name as a JSON string; a name that is not valid UTF-8 (legal on
// Linux) shows U+FFFD there and is followed by `,"<key>Bytes":` and its bytes in base64, so that
// the file can be found again.
void appendJsonName(std::string& out, std::string_view key, std::string_view name);

}  // namespace grimlode::cli
