/*
 * Checks on a table of paths which folder folderOfDroppedItem gives for a dropped file or folder.
 */
#include "core/dropped_item.h"

#include <gtest/gtest.h>

namespace grimlode {
namespace {

TEST(FolderOfDroppedItem, AFolderItselfAFileItsFolder) {
  struct Case {
    const char* path;
    // Passed in by the caller, since the text cannot tell: the name without an extension below is
    // a file.
    bool isFolder;
    const char* folder;
  };
  // Trailing separators go, but a root keeps its own: "C:\\" stays whole, as does a lone
  // backslash. A file name with no separator comes back unchanged.
  const Case cases[] = {
      {"C:\\Модели\\танк.ogf", false, "C:\\Модели"},
      {"C:\\Модели", true, "C:\\Модели"},
      {"C:\\Модели\\без расширения", false, "C:\\Модели"},
      {"C:\\file.ogf", false, "C:\\"},  // the root, not the drive's current folder
      {"C:\\", true, "C:\\"},
      {"C:\\Модели\\", true, "C:\\Модели"},  // a folder typed with a separator at its end
      {"C:\\Модели\\\\", true, "C:\\Модели"},
      {"C:\\\\", true, "C:\\"},
      {"\\\\server\\share\\", true, "\\\\server\\share"},
      {"\\", true, "\\"},
      {"Z:\\tmp\\a b\\c.ogf", false, "Z:\\tmp\\a b"},
      {"\\\\server\\share\\d\\f.ogf", false, "\\\\server\\share\\d"},
      {"\\\\server\\share\\f.ogf", false, "\\\\server\\share"},
      {"Z:/unix/style.ogf", false, "Z:/unix"},
      {"plain.ogf", false, "plain.ogf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folderOfDroppedItem(c.path, c.isFolder), c.folder) << c.path;
  }
}

}  // namespace
}  // namespace grimlode
