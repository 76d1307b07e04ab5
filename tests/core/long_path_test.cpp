#include "core/long_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grimlode {
namespace {

// The current directory is C:\work; drive D has its own current directory D:\games\models.
std::string baseOf(std::string_view drive, std::vector<std::string>& asked) {
  asked.emplace_back(drive);
  if (drive.empty()) return "C:\\work";
  if (drive == "D:" || drive == "d:") return "D:\\games\\models";
  return std::string(drive) + "\\";  // a drive with no current directory of its own: its root
}

TEST(LongPathForm, BuildsTheLiteralFormOfEveryKindOfPathText) {
  struct Case {
    const char* text;
    const char* form;
  };
  const Case cases[] = {
      // Relative texts start at the current directory.
      {"models\\a.ogf", "\\\\?\\C:\\work\\models\\a.ogf"},
      {"a.ogf", "\\\\?\\C:\\work\\a.ogf"},
      {".", "\\\\?\\C:\\work"},
      {"..", "\\\\?\\C:\\"},
      {"..\\..\\..\\up.ogf", "\\\\?\\C:\\up.ogf"},  // never above the drive
      {".\\sub\\.\\b.ogf", "\\\\?\\C:\\work\\sub\\b.ogf"},
      // Drive-relative texts start at that drive's current directory.
      {"D:a.ogf", "\\\\?\\D:\\games\\models\\a.ogf"},
      {"D:..\\b.ogf", "\\\\?\\D:\\games\\b.ogf"},
      {"D:", "\\\\?\\D:\\games\\models"},
      {"E:x\\y.ogf", "\\\\?\\E:\\x\\y.ogf"},
      // A text from the root starts at the current directory's drive.
      {"\\models\\a.ogf", "\\\\?\\C:\\models\\a.ogf"},
      // Drive-absolute texts.
      {"C:\\Модели\\танк.ogf", "\\\\?\\C:\\Модели\\танк.ogf"},
      {"C:\\", "\\\\?\\C:\\"},
      {"C:\\..", "\\\\?\\C:\\"},
      {"C:\\m\\sub\\..\\a.ogf", "\\\\?\\C:\\m\\a.ogf"},
      {"C:\\m\\.\\a.ogf", "\\\\?\\C:\\m\\a.ogf"},
      {"C:\\m\\\\deep\\\\\\a.ogf", "\\\\?\\C:\\m\\deep\\a.ogf"},
      {"C:\\m\\", "\\\\?\\C:\\m\\"},  // a folder keeps its trailing separator
      {"C:\\m\\*.*", "\\\\?\\C:\\m\\*.*"},
      // Shares.
      {"\\\\server\\share\\m\\a.ogf", "\\\\?\\UNC\\server\\share\\m\\a.ogf"},
      {"\\\\server\\share\\..\\..\\a.ogf", "\\\\?\\UNC\\server\\share\\a.ogf"},
      {"\\\\server\\share\\", "\\\\?\\UNC\\server\\share\\"},
      // Already literal, or the system's own form: as they are, even with "." elements or
      // forward slashes.
      {"\\\\?\\C:\\m\\..\\a.ogf", "\\\\?\\C:\\m\\..\\a.ogf"},
      {"\\\\?\\UNC\\server\\share\\a.ogf", "\\\\?\\UNC\\server\\share\\a.ogf"},
      {"\\??\\C:\\m\\a.ogf", "\\??\\C:\\m\\a.ogf"},
      // The device form, resolved as the system resolves it, then taken literally.
      {"\\\\.\\C:\\m\\..\\a.ogf", "\\\\?\\C:\\a.ogf"},
      {"\\\\.\\UNC\\server\\share\\..\\a.ogf", "\\\\?\\UNC\\server\\share\\a.ogf"},
      {"//?/C:/m/a.ogf", "\\\\?\\C:\\m\\a.ogf"},
      // Forward slashes are separators.
      {"C:/m/sub/a.ogf", "\\\\?\\C:\\m\\sub\\a.ogf"},
      {"//server/share/a.ogf", "\\\\?\\UNC\\server\\share\\a.ogf"},
      {"models/a.ogf", "\\\\?\\C:\\work\\models\\a.ogf"},
      {"C:/m/\\a.ogf", "\\\\?\\C:\\m\\a.ogf"},  // a folder text ending in "/" with "\" added
      // Names that the system would change are kept: trailing blanks and dots, device names.
      {"C:\\m\\trail .ogf", "\\\\?\\C:\\m\\trail .ogf"},
      {"C:\\m\\dot.", "\\\\?\\C:\\m\\dot."},
      {"C:\\m \\a.ogf", "\\\\?\\C:\\m \\a.ogf"},
      {"C:\\m\\...\\a.ogf", "\\\\?\\C:\\m\\...\\a.ogf"},
      {"C:\\m\\nul.ogf", "\\\\?\\C:\\m\\nul.ogf"},
      {"C:\\m\\COM1.ogf", "\\\\?\\C:\\m\\COM1.ogf"},
      {"C:\\con\\aux", "\\\\?\\C:\\con\\aux"},
      {"nul.ogf", "\\\\?\\C:\\work\\nul.ogf"},
      {"lpt1", "\\\\?\\C:\\work\\lpt1"},
      // Nothing to convert.
      {"", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    EXPECT_EQ(longPathForm(c.text, [&](std::string_view d) { return baseOf(d, asked); }), c.form)
        << "text: " << c.text;
  }
}

TEST(LongPathForm, AsksForABaseOnlyForRelativeTexts) {
  std::vector<std::string> asked;
  const auto lookup = [&](std::string_view drive) { return baseOf(drive, asked); };
  for (const char* absolute : {"C:\\a.ogf", "\\\\s\\h\\a.ogf", "\\\\?\\C:\\a", "\\\\.\\C:\\a"})
    longPathForm(absolute, lookup);
  EXPECT_TRUE(asked.empty());
  longPathForm("a.ogf", lookup);
  longPathForm("\\a.ogf", lookup);
  longPathForm("d:a.ogf", lookup);
  EXPECT_EQ(asked, (std::vector<std::string>{"", "", "d:"}));
}

TEST(LongPathForm, RelativeTextsFollowTheCurrentDirectoryWhateverItsForm) {
  struct Case {
    const char* base;
    const char* text;
    const char* form;
  };
  const Case cases[] = {
      {"\\\\server\\share\\dir", "a.ogf", "\\\\?\\UNC\\server\\share\\dir\\a.ogf"},
      {"\\\\server\\share\\dir", "\\a.ogf", "\\\\?\\UNC\\server\\share\\a.ogf"},
      {"\\\\server\\share\\dir", "..\\..\\a.ogf", "\\\\?\\UNC\\server\\share\\a.ogf"},
      {"\\\\?\\C:\\deep\\dir", "a.ogf", "\\\\?\\C:\\deep\\dir\\a.ogf"},
      {"\\\\?\\C:\\deep\\dir", "\\a.ogf", "\\\\?\\C:\\a.ogf"},
      {"C:\\", "a.ogf", "\\\\?\\C:\\a.ogf"},
      {"C:/work/", "a.ogf", "\\\\?\\C:\\work\\a.ogf"},
      // A base that is no absolute path leaves the text to the system as it is.
      {"", "a.ogf", "a.ogf"},
      {"relative", "a/b.ogf", "a/b.ogf"},
  };
  for (const Case& c : cases) {
    const std::string base = c.base;
    EXPECT_EQ(longPathForm(c.text, [&](std::string_view) { return base; }), c.form)
        << "base: " << c.base << ", text: " << c.text;
  }
  EXPECT_EQ(longPathForm("a.ogf", nullptr), "a.ogf");
}

}  // namespace
}  // namespace grimlode
