// Input the program must survive: a folder it cannot list, and a 20 MB model whose first string
// runs to the end of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "core/shown_text.h"
#include "driver/information_window_fixture.h"
#include "driver/unique_handle.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

bool canList(const std::filesystem::path& folder) {
  WIN32_FIND_DATAW entry{};
  HANDLE listing = FindFirstFileW((folder / L"*.*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return false;
  FindClose(listing);
  return true;
}

using BadInputTest = InformationWindowFixture;

// Another program holds the folder open and shares nothing: the folder cannot be listed (Wine
// stores access lists but does not enforce them; sharing it does enforce).
TEST_F(BadInputTest, FolderThatCannotBeListedIsPassedOver) {
  folder.makeFolder(L"tree\\locked");
  folder.makeFolder(L"tree\\open");
  folder.writeFile(L"tree\\locked\\hidden away.ogf", OgfBuilder::model("a", "b").str());
  folder.writeFile(L"tree\\open\\seen.ogf", OgfBuilder::model("a", "b").str());
  const auto locked = folder / L"tree\\locked";
  UniqueHandle holder(CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE) << "cannot hold the folder open";
  ASSERT_FALSE(canList(locked)) << "a folder held without sharing can still be listed";
  startMainWindow();
  scan(pathOf(L"tree"));
  EXPECT_EQ(listBoxRows(controls.fileListBox), std::vector<std::string>{"seen"});
  EXPECT_EQ(logText(), totalLine(1) + reportLines(1, 0, 0, 0));
  EXPECT_EQ(program->findDialog(), nullptr) << "no notice for a folder";
  EXPECT_EQ(closeProgram(), 0u);
}

constexpr size_t kHugeSize = 20u << 20;

class LongStringTest : public InformationWindowFixture {
 protected:
  // A model of `size` bytes whose first string runs from offset 20 to the end: no zero byte.
  void writeModel(size_t size) {
    size_ = size;
    folder.makeFolder(L"tree");
    std::string head = OgfBuilder().typeCode(2).str();
    head.resize(20, 'A');
    std::ofstream file(folder / L"tree\\long.ogf", std::ios::binary | std::ios::trunc);
    file.write(head.data(), static_cast<std::streamsize>(head.size()));
    const std::string block(1u << 20, 'A');
    for (size_t written = head.size(); written < size; written += block.size()) {
      file.write(block.data(),
                 static_cast<std::streamsize>(std::min(block.size(), size - written)));
    }
    if (!file.good()) throw DriverError("cannot write the long model");
  }
  // The description as the windows show it: its first string is the rest of the file, its second
  // one empty; a line longer than 4096 characters shows its first 4096 and a mark.
  std::string description() const {
    std::string longLine = "<" + std::string(size_ - 20, 'A') + ">";
    if (longLine.size() > kLongestShownLine) longLine = longLine.substr(0, 4096) + "…";
    return describedAs(pathOf(L"tree\\long.ogf"), "МОДЕЛЬ") + longLine + "\r\n<>\r\n";
  }
  // Scans with the full log, then opens the file: the string shows in both places.
  void expectTheStringInTheLogAndTheWindow(milliseconds timeout) {
    startMainWindow();
    setFullLog(true);
    typeText(controls.folderEdit, pathOf(L"tree"));
    postClick(controls.fillButton);
    waitForReport(timeout);
    const std::string log = logText();
    const std::string expected = totalLine(1) + description() + "\r\n" + reportLines(1, 0, 0, 0);
    EXPECT_EQ(log.size(), expected.size());
    // Not EXPECT_EQ: a failure would print the whole string.
    EXPECT_TRUE(log == expected) << "the log starts with: " << log.substr(0, 200);

    ASSERT_EQ(listBoxRows(controls.fileListBox), std::vector<std::string>{"long"});
    doubleClickRow(controls.fileListBox, 0);
    const HWND window = waitForInformationWindow(*program, timeout);
    const InformationWindowControls info = findInformationWindowControls(window);
    const std::string hex = windowText(info.hexMemo);
    EXPECT_EQ(hex.substr(0, 12), "4F|47|46|2D|");
    EXPECT_EQ(hex.substr(hex.size() - 4), "41\r\n") << "the byte at 512";
    EXPECT_TRUE(windowText(info.descriptionMemo) == description() + "\r\n");
    closeInformationWindow(window);
    EXPECT_EQ(closeProgram(), 0u);
  }

  size_t size_ = 0;
};

TEST_F(LongStringTest, HugeFileWithoutFullLogIsCountedAsAModel) {
  writeModel(kHugeSize);
  startMainWindow();
  scan(pathOf(L"tree"));
  EXPECT_EQ(logText(), totalLine(1) + reportLines(1, 0, 0, 0));
  EXPECT_EQ(closeProgram(), 0u);
}

// A string line of exactly 4096 characters ("<", 4094 letters, ">") still shows whole.
TEST_F(LongStringTest, LongestWholeLineShowsWholeInTheFullLogAndTheInformationWindow) {
  writeModel(20 + 4094);
  expectTheStringInTheLogAndTheWindow(milliseconds{20000});
}

// Under Wine a multi-line edit wraps one long line in a time that grows with the square of its
// length (64 KB: about 9 s; 256 KB: over 120 s): the 20 MB line is shown cut short.
TEST_F(LongStringTest, HugeFileShowsItsStringCutShortInTheFullLogAndTheInformationWindow) {
  writeModel(kHugeSize);
  expectTheStringInTheLogAndTheWindow(milliseconds{60000});
}

}  // namespace
}  // namespace grimlode::gui_test
