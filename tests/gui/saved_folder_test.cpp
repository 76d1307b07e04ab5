// The remembered folder: "SAV.TXT" in the current folder, read at start and written at the close.
// These run under the Russian locale (ANSI code page 1251).
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <ostream>
#include <string>

#include "driver/gui_test_fixture.h"
#include "driver/polling.h"
#include "driver/unique_handle.h"
#include "driver/user_input.h"
#include "driver/wide_text.h"
#include "driver/window_reader.h"

namespace grimlode::gui_test {
namespace {

using namespace std::string_literals;

constexpr UINT kRussianCodePage = 1251;
constexpr std::chrono::milliseconds kLongStartTimeout{60000};

struct SavedFolderCase {
  const char* name;
  std::optional<std::string> fileBefore;  // nothing: no "SAV.TXT" at start
  std::optional<std::string> typed;       // typed into the folder edit before the close
  std::string editAtStart;                // UTF-8
  std::string fileAfter;
};

// Shown in the test's name and in failures.
void PrintTo(const SavedFolderCase& test, std::ostream* out) { *out << test.name; }

// "C:\Папка" in code page 1251 and in UTF-8.
const std::string kCyrillicFolderAnsi = "C:\\\xCF\xE0\xEF\xEA\xE0";
const std::string kCyrillicFolder = "C:\\Папка";
const std::string kUtf8Bom = "\xEF\xBB\xBF";

const SavedFolderCase kSavedFolderCases[] = {
    {"Missing", std::nullopt, std::nullopt, "", ""},
    {"Empty", ""s, std::nullopt, "", ""},
    {"TwoLinesKeepOnlyTheFirst", "C:\\first\r\nC:\\second\r\n"s, std::nullopt, "C:\\first",
     "C:\\first\r\n"},
    {"LastLineWithoutCr", "C:\\only"s, std::nullopt, "C:\\only", "C:\\only\r\n"},
    {"LoneLfIsPartOfTheLine", "C:\\a\nC:\\b\n"s, std::nullopt, "C:\\a\nC:\\b\n",
     "C:\\a\nC:\\b\n\r\n"},
    {"CrAloneEndsTheLine", "C:\\a\rC:\\b\r"s, std::nullopt, "C:\\a", "C:\\a\r\n"},
    {"OnlyOneLfAfterCrIsSkipped", "C:\\a\r\n\nC:\\b"s, std::nullopt, "C:\\a", "C:\\a\r\n"},
    {"ZeroByteEndsTheText", "C:\\a\0b\r\n"s, std::nullopt, "C:\\a", "C:\\a\r\n"},
    {"EmptyFirstLine", "\r\nC:\\second\r\n"s, std::nullopt, "", ""},
    {"AnsiCyrillic", kCyrillicFolderAnsi + "\r\n", std::nullopt, kCyrillicFolder,
     kCyrillicFolderAnsi + "\r\n"},
    // The code page holds the text, so it goes back as ANSI, without the mark.
    {"Utf8WithByteOrderMark", kUtf8Bom + kCyrillicFolder + "\r\n", std::nullopt, kCyrillicFolder,
     kCyrillicFolderAnsi + "\r\n"},
    {"TypedFolderWithoutFile", std::nullopt, "D:\\typed folder\\x"s, "", "D:\\typed folder\\x\r\n"},
    {"TypedFolderReplacesFile", "C:\\old\r\nC:\\older\r\n"s, "E:\\new"s, "C:\\old", "E:\\new\r\n"},
    {"TypedCyrillicFolder", std::nullopt, kCyrillicFolder, "", kCyrillicFolderAnsi + "\r\n"},
    {"ErasedFolder", "C:\\old\r\n"s, ""s, "C:\\old", ""},
};

class SavedFolderTest : public GrimlodeTest,
                        public ::testing::WithParamInterface<SavedFolderCase> {};

TEST_P(SavedFolderTest, EditShowsLineZeroAndCloseWritesTheEditText) {
  ASSERT_EQ(GetACP(), kRussianCodePage) << "the test program does not run under the Russian locale";
  const SavedFolderCase& test = GetParam();
  if (test.fileBefore) writeSavedFile(*test.fileBefore);
  startMainWindow();
  EXPECT_EQ(windowText(controls.folderEdit), test.editAtStart);
  if (test.typed) {
    typeText(controls.folderEdit, *test.typed);
    EXPECT_EQ(windowText(controls.folderEdit), *test.typed);
  }
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), test.fileAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedFolderTest, ::testing::ValuesIn(kSavedFolderCases),
                         caseName<SavedFolderCase>);

using SavedFolderBadInputTest = GrimlodeTest;

// True when this process may open the file for writing.
bool canOpenForWriting(const std::filesystem::path& file) {
  UniqueHandle handle(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
  return handle.get() != INVALID_HANDLE_VALUE;
}

TEST_F(SavedFolderBadInputTest, FileHeldOpenByAnotherProgramIsSkippedSilently) {
  writeSavedFile("C:\\kept\r\n");
  startMainWindow();
  EXPECT_EQ(windowText(controls.folderEdit), "C:\\kept");
  typeText(controls.folderEdit, "C:\\lost");
  // Another program reads the file and lets nobody write it meanwhile.
  UniqueHandle held(CreateFileW((folder / kSavedFolderFile).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
  // A message box or a refused close would keep the program running.
  EXPECT_EQ(closeProgram(), 0u);
  held.reset();
  EXPECT_EQ(savedFile(), "C:\\kept\r\n");
}

// The close writes a new file and moves it over the old one, instead of writing into the old
// one: a program killed or a disk full halfway through leaves the old file whole. A second name
// of the old file (a hard link) keeps the old text, and no new file is left beside it.
TEST_F(SavedFolderBadInputTest, TheCloseReplacesTheFileInsteadOfWritingIntoIt) {
  writeSavedFile("C:\\old\r\n");
  ASSERT_TRUE(CreateHardLinkW((folder / L"second name.txt").c_str(),
                              (folder / kSavedFolderFile).c_str(), nullptr));
  startMainWindow();
  typeText(controls.folderEdit, "C:\\new");
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), "C:\\new\r\n");
  EXPECT_EQ(folder.readFile(L"second name.txt"), "C:\\old\r\n") << "written into the old file";
  EXPECT_EQ(folder.readFile(L"SAV.TXT.new"), std::nullopt);
}

// Skipped where the system refuses to write it. Wine run by root (as the test command runs) lets
// any program write a read-only file; there the program writes it like any other.
TEST_F(SavedFolderBadInputTest, ReadOnlyFileIsSkippedSilentlyWhereTheSystemRefusesToWriteIt) {
  writeSavedFile("C:\\kept\r\n");
  folder.makeReadOnly(kSavedFolderFile);
  const bool writable = canOpenForWriting(folder / kSavedFolderFile);
  startMainWindow();
  EXPECT_EQ(windowText(controls.folderEdit), "C:\\kept");
  typeText(controls.folderEdit, "C:\\typed");
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), writable ? "C:\\typed\r\n" : "C:\\kept\r\n") << "writable: " << writable;
}

TEST_F(SavedFolderBadInputTest, FolderNamedLikeTheFileLeavesTheEditEmpty) {
  folder.makeFolder(kSavedFolderFile);
  startMainWindow();
  EXPECT_EQ(windowText(controls.folderEdit), "");
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(folder / kSavedFolderFile));
}

// Printable garbage up to the first CR, then anything, zero bytes included.
std::string binaryGarbage(std::string& lineZero) {
  uint32_t state = 12345;
  const auto nextByte = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<char>((state >> 16) & 0xFF);
  };
  for (int i = 0; i < 300; ++i) {
    const auto byte = static_cast<unsigned char>(nextByte());
    // 0x98 has no character in code page 1251.
    if (byte >= 0x20 && byte != 0x98 && byte != 0x7F) lineZero += static_cast<char>(byte);
  }
  std::string bytes = lineZero + "\r";
  for (int i = 0; i < 3000; ++i) bytes += nextByte();
  return bytes;
}

TEST_F(SavedFolderBadInputTest, BinaryGarbageShowsLineZero) {
  std::string lineZero;
  writeSavedFile(binaryGarbage(lineZero));
  startMainWindow();
  EXPECT_EQ(windowText(controls.folderEdit), decodeCodePage(lineZero, kRussianCodePage));
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), lineZero + "\r\n");
}

TEST_F(SavedFolderBadInputTest, TenMegabyteLineIsShownWholeAndWrittenBack) {
  std::string line(10 * 1024 * 1024, 'x');
  for (size_t i = 0; i < line.size(); i += 64) line[i] = '\\';
  writeSavedFile(line);
  // Slow under Wine (the edit measures the whole line); record how long, but do not judge it.
  const auto started = std::chrono::steady_clock::now();
  startMainWindow({}, kLongStartTimeout);
  WaitForInputIdle(program->process(), static_cast<DWORD>(withinBudget(kLongStartTimeout).count()));
  const auto startMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - started)
                           .count();
  RecordProperty("start_ms", std::to_string(startMs));
  std::cout << "start with a 10 MB line took " << startMs << " ms\n";
  const std::wstring shown = windowTextWide(controls.folderEdit);
  EXPECT_EQ(shown.size(), line.size());
  EXPECT_TRUE(toUtf8(shown) == line) << "the edit does not show the whole line";
  EXPECT_EQ(closeProgram(), 0u);
  const auto written = savedFile();
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->size(), line.size() + 2);
  EXPECT_TRUE(*written == line + "\r\n");
}

TEST(SavedFolderPlaceTest, FileBelongsToTheCurrentFolderNotTheProgram) {
  WorkFolder first;
  WorkFolder second;
  first.writeFile(kSavedFolderFile, "C:\\first\r\n");
  second.writeFile(kSavedFolderFile, "C:\\second\r\n");
  for (const WorkFolder* folder : {&first, &second}) {
    ProgramUnderTest program(folder->path());
    const auto controls = findMainWindowControls(program.waitForMainWindow());
    const auto expected = folder->readFile(kSavedFolderFile).value();
    EXPECT_EQ(windowText(controls.folderEdit) + "\r\n", expected);
    EXPECT_EQ(program.closeMainWindow(), 0u);
  }
}

}  // namespace
}  // namespace grimlode::gui_test
