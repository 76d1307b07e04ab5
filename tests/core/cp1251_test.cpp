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

// Only the shortest form of a character is UTF-8: an overlong form of "/" or of the zero byte,
// a surrogate half and a code point past U+10FFFF encode to nothing, not to a byte.
TEST(Cp1251, MalformedUtf8EncodesToNothing) {
  const char* const malformed[] = {
      "\xC0\xAF",
      "\xC0\x80",
      "\xC1\xBF",
      "\xE0\x80\xAF",
      "\xE0\x9F\xBF",
      "\xF0\x80\x80\xAF",
      "\xF0\x8F\xBF\xBF",
      "\xED\xA0\x80",
      "\xF4\x90\x80\x80",
      "\xD0",
      "\x9F",
      "\xD0\x9F\xD0",
  };
  for (const char* text : malformed) {
    EXPECT_FALSE(utf8ToCp1251(std::string("C:\\") + text).has_value())
        << ::testing::PrintToString(std::string(text));
  }
  EXPECT_EQ(utf8ToCp1251("\xE2\x82\xAC\xD0\x9F/"), "\x88\xCF/");  // the shortest forms read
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
