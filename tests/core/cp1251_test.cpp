#include "core/cp1251.h"

#include <gtest/gtest.h>

namespace grimlode {
namespace {

TEST(Cp1251, DecodesEveryByteAndRoundTrips) {
  EXPECT_EQ(cp1251ToUtf8("\xC0\xE1\xE2\xA8\xB8 ok"), "АбвЁё ok");
  EXPECT_EQ(cp1251ToUtf8("\x98"), "\xC2\x98");  // undefined in Windows-1251: kept as U+0098
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
}

TEST(Cp1251, OwnTextsEncodeToWindows1251) {
  EXPECT_EQ(utf8ToCp1251("Полный лог"), "\xCF\xEE\xEB\xED\xFB\xE9 \xEB\xEE\xE3");
  EXPECT_EQ(utf8ToCp1251(" КОНТЕЙНЕР "), "\x20\xCA\xCE\xCD\xD2\xC5\xC9\xCD\xC5\xD0\x20");
  EXPECT_FALSE(utf8ToCp1251("日本").has_value());
  EXPECT_FALSE(utf8ToCp1251("\xFF").has_value());  // not UTF-8
}

TEST(OemGlyphs, EveryByteIsOneVisibleCharacter) {
  EXPECT_EQ(oemGlyph('A'), "A");
  EXPECT_EQ(oemGlyph(0x80), "А");  // code page 866 upper half
  EXPECT_EQ(oemGlyph(0xE0), "р");
  for (int b = 0; b < 256; ++b) {
    const std::string g = oemGlyph(static_cast<unsigned char>(b));
    EXPECT_FALSE(g.empty());
    EXPECT_EQ(g.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << b;
  }
}

}  // namespace
}  // namespace grimlode
