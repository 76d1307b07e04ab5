// The line rules of the remembered-folder file "SAV.TXT": how its bytes split into lines and how
// lines are joined back, and how the text is encoded. The file I/O itself lives in the program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grimlode {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A CR ends a line and an LF right after it is skipped; a lone LF is an ordinary character; a
// zero byte ends the text; a last line without CR counts; no bytes give no lines.
std::vector<std::string> splitSavedLines(std::string_view bytes);
// Every line followed by CR LF; no lines give no bytes.
std::string joinSavedLines(const std::vector<std::string>& lines);

// Converts between the system's ANSI code page and UTF-8; encode gives nothing when a character
// has no byte in the code page.
struct AnsiCodec {
  std::function<std::string(std::string_view ansi)> decode;
  std::function<std::optional<std::string>(std::string_view utf8)> encode;
};

// File bytes to UTF-8 lines: ANSI text, or UTF-8 when the file starts with the UTF-8 mark.
std::vector<std::string> decodeSavedFile(std::string_view bytes, const AnsiCodec& codec);
// UTF-8 lines to file bytes: ANSI without a mark when the code page holds every character, else
// UTF-8 after the mark so that no character is lost.
std::string encodeSavedFile(const std::vector<std::string>& lines, const AnsiCodec& codec);

}  // namespace grimlode
