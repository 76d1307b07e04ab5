/*
 * Copies text line by line, cutting each line that holds more characters than allowed.
 * shortenLongLines splits at CR LF, and appendLine counts the bytes that start a UTF-8 character
 * to find the cut.
 */
#include "core/shown_text.h"

namespace grimlode {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Appends one line, cut after maxChars characters when it is longer.
void appendLine(std::string& out, std::string_view line, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (isContinuationByte(line[i])) continue;
    // Checked at the first byte of the next character, so the cut never falls inside one; a line
    // of exactly maxChars gets no mark.
    if (chars == maxChars) {
      out.append(line.substr(0, i));
      out.append(kCutMark);
      return;
    }
    ++chars;
  }
  out.append(line);
}

}  // namespace

std::string shortenLongLines(std::string_view text, std::size_t maxChars) {
  // A text never has more characters than bytes.
  if (text.size() <= maxChars) return std::string(text);  // the usual case: nothing to cut
  std::string out;
  out.reserve(text.size() < 4 * maxChars ? text.size() : 4 * maxChars);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      appendLine(out, text.substr(start), maxChars);
      break;
    }
    appendLine(out, text.substr(start, end - start), maxChars);
    out.append("\r\n");
    start = end + 2;
  }
  return out;
}

}  // namespace grimlode
