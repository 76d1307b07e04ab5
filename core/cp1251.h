// Windows-1251 and the OEM code page of the dump window, decoded with tables of our own so the
// result does not depend on the system locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace grimlode {

// Bytes in Windows-1251 to UTF-8. The byte 0x98, which Windows-1251 leaves undefined, becomes
// U+0098 (as web browsers decode it), so no byte is lost.
std::string cp1251ToUtf8(std::string_view bytes);
// The same, appended to out.
void appendCp1251AsUtf8(std::string& out, std::string_view bytes);
// UTF-8 to Windows-1251; nothing when a character has no Windows-1251 byte.
std::optional<std::string> utf8ToCp1251(std::string_view utf8);

// The character the OEM "Terminal" font shows for a byte (code page 866 with the classic
// glyphs for the control codes), as UTF-8. Code 0 and the line-break codes get visible
// stand-ins so that a dump line never breaks.
std::string oemGlyph(unsigned char byte);
std::string oemGlyphs(std::string_view bytes);

}  // namespace grimlode
