// "Hex Edit" in the information window: starts "hexed.exe" with the opened file's path as one
// quoted argument (the tests' stand-in, beside a copy of the program, records its command line);
// one in the current folder is never started; when it is missing, a notice says where it was
// looked for, and the window stays open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "driver/information_window_fixture.h"
#include "driver/program_copy.h"
#include "driver/scoped_variable.h"
#include "driver/test_paths.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

constexpr std::wstring_view kRecordFile = L"hexed-commands.txt";
constexpr std::wstring_view kShowCodeFile = L"hexed-show-codes.txt";

class HexEditorTest : public InformationWindowFixture {
 protected:
  void SetUp() override {
    // The program's own folder comes first in the lookup: nothing may answer beside the program
    // under test but what a test puts there.
    const std::wstring exe = programPath();
    const std::wstring besideProgram = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"hexed.exe";
    ASSERT_EQ(GetFileAttributesW(besideProgram.c_str()), INVALID_FILE_ATTRIBUTES)
        << "a hexed.exe next to the program would answer first";
    folder.makeFolder(L"tree\\with blanks");
    folder.writeFile(kFile, OgfBuilder::model("a", "b").str());
  }
  // Starts a copy of grimlode.exe in `programFolder` (relative to the work folder, which is the
  // current folder; empty for the work folder itself) with the editor's stand-in beside it.
  void startBesideTheEditor(std::wstring_view programFolder = L"program folder") {
    const std::filesystem::path place =
        programFolder.empty() ? folder.path() : folder / programFolder;
    const std::filesystem::path programCopy = copyProgramInto(place, true);
    recordFile_ = (place / kRecordFile).lexically_relative(folder.path()).wstring();
    showCodeFile_ = (place / kShowCodeFile).lexically_relative(folder.path()).wstring();
    const ScopedVariable programOverride(L"GRIMLODE_EXE", programCopy.wstring());
    startMainWindow();
  }
  // The recorded command lines once `count` have arrived, or what there is when time is up.
  std::string waitForRecord(size_t count) const {
    std::string record;
    pollUntil(milliseconds{10000}, [&] {
      record = folder.readFile(recordFile_).value_or("");
      return static_cast<size_t>(std::count(record.begin(), record.end(), '\n')) >= count;
    });
    return record;
  }

  static constexpr std::wstring_view kFile = L"tree\\with blanks\\my model.ogf";
  std::wstring recordFile_{kRecordFile};
  std::wstring showCodeFile_{kShowCodeFile};
};

TEST_F(HexEditorTest, StartsTheEditorWithThePathQuotedAsOneArgumentOncePerClick) {
  startBesideTheEditor();
  const HWND window = scanAndOpen("my model");
  const InformationWindowControls info = findInformationWindowControls(window);
  const std::string expected = "hexed.exe \"" + pathOf(kFile) + "\"\n";

  postClick(info.hexEditButton);
  EXPECT_EQ(waitForRecord(1), expected);
  postClick(info.hexEditButton);
  EXPECT_EQ(waitForRecord(2), expected + expected) << "a second click starts a second editor";
  EXPECT_FALSE(pollUntil(milliseconds{1000}, [&] { return program->findDialog() != nullptr; }))
      << "no notice when the editor starts";

  EXPECT_TRUE(IsWindowVisible(window)) << "the window stays open";
  EXPECT_FALSE(IsWindowEnabled(mainWindow)) << "and modal";
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

// The window is reused for every open; the editor must get the file of the latest one, and be
// shown in a normal window (show code 1, SW_SHOWNORMAL).
TEST_F(HexEditorTest, AfterASecondOpenStartsTheEditorOnTheSecondFileInANormalWindow) {
  constexpr std::wstring_view kSecondFile = L"tree\\second.ogf";
  folder.writeFile(kSecondFile, OgfBuilder().typeCode(6).str());
  startBesideTheEditor();
  const HWND first = scanAndOpen("my model");
  closeInformationWindow(first);
  waitFor("the main window to be enabled", kDialogTimeout,
          [&] { return IsWindowEnabled(mainWindow) != 0; });
  const HWND window = openRow("second");
  EXPECT_EQ(window, first);
  postClick(findInformationWindowControls(window).hexEditButton);
  EXPECT_EQ(waitForRecord(1), "hexed.exe \"" + pathOf(kSecondFile) + "\"\n");
  EXPECT_EQ(folder.readFile(showCodeFile_), "1\n");
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

// A hexed.exe lying in the current folder (a download folder a console or a shortcut started
// the program in) is never started: the notice says none was found, and names no current folder.
TEST_F(HexEditorTest, AnEditorInTheCurrentFolderIsNeverStarted) {
  ASSERT_TRUE(CopyFileW(hexEditorStubPath().c_str(), (folder / L"hexed.exe").c_str(), FALSE));
  startMainWindow();
  const HWND window = scanAndOpen("my model");
  postClick(findInformationWindowControls(window).hexEditButton);
  const HWND box = program->waitForDialog();
  const std::wstring exe = programPath();
  EXPECT_EQ(messageBoxText(box),
            hexEditorNotFoundText(toUtf8(exe.substr(0, exe.find_last_of(L'\\')))));
  confirmDialog(box);
  program->waitForNoDialog();
  EXPECT_EQ(folder.readFile(kRecordFile), std::nullopt) << "the current folder's editor ran";
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

// Unless the current folder is the program's own: there the editor beside the program answers.
TEST_F(HexEditorTest, AnEditorBesideTheProgramInTheCurrentFolderIsStarted) {
  startBesideTheEditor(L"");
  const HWND window = scanAndOpen("my model");
  postClick(findInformationWindowControls(window).hexEditButton);
  EXPECT_EQ(waitForRecord(1), "hexed.exe \"" + pathOf(kFile) + "\"\n");
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(HexEditorTest, MissingEditorIsNamedInANoticeAndTheWindowStaysOpen) {
  startMainWindow();
  const HWND window = scanAndOpen("my model");
  const InformationWindowControls info = findInformationWindowControls(window);
  postClick(info.hexEditButton);
  const HWND box = program->waitForDialog();
  const std::wstring exe = programPath();
  EXPECT_EQ(windowText(box), kHexEditButtonText);
  EXPECT_EQ(messageBoxText(box),
            hexEditorNotFoundText(toUtf8(exe.substr(0, exe.find_last_of(L'\\')))));
  EXPECT_EQ(GetWindow(box, GW_OWNER), window) << "owned by the information window";
  EXPECT_FALSE(IsWindowEnabled(window)) << "which waits for it";
  confirmDialog(box);
  program->waitForNoDialog();
  EXPECT_FALSE(program->hasExited());
  EXPECT_TRUE(IsWindowVisible(window)) << "the window stays open";
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_FALSE(IsWindowEnabled(mainWindow)) << "and modal";
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
