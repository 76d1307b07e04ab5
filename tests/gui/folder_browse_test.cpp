// The button "Выбор ": the system folder browser, confirmed or cancelled.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "driver/gui_test_fixture.h"
#include "driver/user_input.h"
#include "driver/wide_text.h"
#include "driver/window_reader.h"

namespace grimlode::gui_test {
namespace {

// Opens the program's folder browser and compares the edit's text and the saved file's bytes with
// what confirming or cancelling should leave. A test that needs a saved file writes it before
// startMainWindow(), because the program's starting text comes from it. Most then browse, read the
// edit, close the program and read the file last. FolderBrowseTest holds the browsing steps, and
// the parameterized class at the end builds on it to read the file while the program still runs.
constexpr UINT kRussianCodePage = 1251;

class FolderBrowseTest : public GrimlodeTest {
 protected:
  // The browser is modal, so a click that waited to be handled would come back only after the
  // browser had closed, too late to drive it.
  HWND openBrowser() {
    postClick(controls.browseButton);
    return program->waitForDialog();
  }
  // Returns only once no dialog is left, so the next step meets the main window alone.
  void chooseFolder(const std::filesystem::path& chosen) {
    chooseFolderInBrowser(program->process(), openBrowser(), chosen.wstring());
    program->waitForNoDialog();
  }
  void cancelBrowser() {
    cancelDialog(openBrowser());
    program->waitForNoDialog();
  }
  std::string pathText(const std::filesystem::path& path) const { return toUtf8(path.wstring()); }
};

// The whole text must match; a title with anything added counts as absent.
bool hasChildWithText(HWND window, std::string_view text) {
  for (const ControlInfo& child : childControls(window)) {
    if (child.text == text) return true;
  }
  return false;
}

TEST_F(FolderBrowseTest, BrowserIsOwnedByTheMainWindowShowsTheTitleAndIsModal) {
  startMainWindow();
  const HWND browser = openBrowser();
  EXPECT_EQ(GetWindow(browser, GW_OWNER), mainWindow);
  EXPECT_TRUE(hasChildWithText(browser, "Select Object"));
  // Ownership alone does not make a dialog modal; the disabled main window does, and it must be
  // enabled again after the cancel.
  EXPECT_FALSE(IsWindowEnabled(mainWindow));
  cancelDialog(browser);
  program->waitForNoDialog();
  EXPECT_TRUE(IsWindowEnabled(mainWindow));
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(FolderBrowseTest, ConfirmedFolderIsShownAndWrittenAtTheClose) {
  writeSavedFile("C:\\before\r\n");
  folder.makeFolder(L"chosen");
  startMainWindow();
  chooseFolder(folder / L"chosen");
  EXPECT_EQ(windowText(controls.folderEdit), pathText(folder / L"chosen"));
  EXPECT_EQ(closeProgram(), 0u);
  // The whole file is compared, so the earlier line must be replaced, not kept above the new one.
  EXPECT_EQ(savedFile(), pathText(folder / L"chosen") + "\r\n");
}

// A folder deep in an unpacked archive, its path past 260 characters, is never taken cut short.
// Where the system's browser gives its whole path it is chosen; Wine's gives it cut at MAX_PATH
// as if whole, and there the choice reads as a cancel. (It is selected in the browser by its
// short form: Wine's browser selects no longer path.)
TEST_F(FolderBrowseTest, ConfirmedFolderPastMaxPathIsNeverTakenCut) {
  // Three names of 100 and two separators make 302 characters before the work folder is added,
  // past MAX_PATH (260), while each single name stays within the file system's limit of 255.
  const std::wstring name(100, L'x');
  const std::filesystem::path chosen = folder / (name + L"\\" + name + L"\\" + name);
  ASSERT_GT(chosen.wstring().size(), static_cast<std::size_t>(MAX_PATH));
  // The prefix lifts the MAX_PATH limit, without which a path this long could not be relied on to
  // be created.
  ASSERT_TRUE(std::filesystem::create_directories(L"\\\\?\\" + chosen.wstring()));
  std::wstring shortForm(32768, L'\0');
  // The call returns the length without the terminator, so the resize leaves just the text. A
  // failure returns 0 and leaves an empty string, which the prefix check below stops.
  shortForm.resize(GetShortPathNameW((L"\\\\?\\" + chosen.wstring()).c_str(), shortForm.data(),
                                     static_cast<DWORD>(shortForm.size())));
  ASSERT_TRUE(shortForm.starts_with(L"\\\\?\\")) << toUtf8(shortForm);
  shortForm.erase(0, 4);
  // On a volume without short names the path comes back still long, and the test stops here.
  ASSERT_LT(shortForm.size(), static_cast<std::size_t>(MAX_PATH)) << toUtf8(shortForm);
  // Gives the edit a known text, so a choice read as a cancel can be told from a cut path.
  writeSavedFile("C:\\before\r\n");
  startMainWindow();
  chooseFolder(shortForm);
  const std::string shown = windowText(controls.folderEdit);
  EXPECT_TRUE(shown == pathText(chosen) || shown == "C:\\before") << shown;
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), shown + "\r\n");
}

TEST_F(FolderBrowseTest, ConfirmedDriveRootKeepsItsBackslash) {
  startMainWindow();
  chooseFolder(L"C:\\");
  // Without its backslash, "C:" would mean the current folder of that drive, not its root.
  EXPECT_EQ(windowText(controls.folderEdit), "C:\\");
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), "C:\\\r\n");
}

TEST_F(FolderBrowseTest, ConfirmedCyrillicFolderIsWrittenInTheAnsiCodePage) {
  ASSERT_EQ(GetACP(), kRussianCodePage);
  const std::wstring name = toWide("Папка");
  folder.makeFolder(name);
  startMainWindow();
  chooseFolder(folder / name);
  EXPECT_EQ(windowText(controls.folderEdit), pathText(folder / name));
  EXPECT_EQ(closeProgram(), 0u);
  // The name takes 5 bytes in this code page but 10 in UTF-8, so a file written as UTF-8 fails
  // here.
  EXPECT_EQ(savedFile(), encodeCodePage(pathText(folder / name), kRussianCodePage) + "\r\n");
}

TEST_F(FolderBrowseTest, CancelKeepsTheEditText) {
  writeSavedFile("C:\\before\r\n");
  startMainWindow();
  // Differs from the saved line, so a cancel that brought that line back would show.
  typeText(controls.folderEdit, "C:\\typed");
  cancelBrowser();
  EXPECT_EQ(windowText(controls.folderEdit), "C:\\typed");
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), "C:\\typed\r\n");
}

TEST_F(FolderBrowseTest, CancelWithEmptyEditShowsTheLineOfTheStartAgain) {
  writeSavedFile("C:\\first\r\nC:\\second\r\n");
  startMainWindow();
  typeText(controls.folderEdit, "");
  // Were the edit not really emptied, "C:\first" would still stand there and the check after the
  // cancel would prove nothing.
  ASSERT_EQ(windowText(controls.folderEdit), "");
  cancelBrowser();
  EXPECT_EQ(windowText(controls.folderEdit), "C:\\first");
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), "C:\\first\r\n");
}

TEST_F(FolderBrowseTest, CancelWithEmptyEditShowsTheLastConfirmedFolderAgain) {
  writeSavedFile("C:\\first\r\n");
  folder.makeFolder(L"chosen");
  startMainWindow();
  chooseFolder(folder / L"chosen");
  typeText(controls.folderEdit, "");
  cancelBrowser();
  EXPECT_EQ(windowText(controls.folderEdit), pathText(folder / L"chosen"));
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(FolderBrowseTest, CancelWithEmptyEditStaysEmptyWhenNoLineWasEverShown) {
  startMainWindow();
  cancelBrowser();
  EXPECT_EQ(windowText(controls.folderEdit), "");
  EXPECT_EQ(closeProgram(), 0u);
  // The file must exist and be empty: an empty edit writes no lone line end.
  EXPECT_EQ(savedFile(), "");
}

struct SavedFileCase {
  std::string name;
  std::optional<std::string> before;  // nothing: no "SAV.TXT" at start
};

// Shown in failures.
void PrintTo(const SavedFileCase& test, std::ostream* out) { *out << test.name; }

class SavedOnlyAtTheCloseTest : public FolderBrowseTest,
                                public ::testing::WithParamInterface<SavedFileCase> {
 protected:
  // The file once every message sent so far has been handled.
  std::optional<std::string> savedFileNow() const {
    // WM_NULL does nothing itself; the send returns once the window's thread has answered it.
    sendMessage(mainWindow, WM_NULL, 0, 0);
    return savedFile();
  }
};

// Typing, browsing and a scan change the folder the program holds, never the file: only the
// close writes it, with the edit's text.
TEST_P(SavedOnlyAtTheCloseTest, TypingBrowsingAndScanningLeaveTheFileAsItWas) {
  const std::optional<std::string>& before = GetParam().before;
  if (before) writeSavedFile(*before);
  folder.makeFolder(L"chosen");
  startMainWindow();
  typeText(controls.folderEdit, "C:\\typed");
  // Two empty optionals are equal, so in the case without a file this also demands that none has
  // been created.
  EXPECT_EQ(savedFileNow(), before) << "after typing";
  chooseFolder(folder / L"chosen");
  EXPECT_EQ(savedFileNow(), before) << "after browsing";
  click(controls.fillButton);
  EXPECT_EQ(savedFileNow(), before) << "after a scan";
  const std::string shown = windowText(controls.folderEdit);
  EXPECT_EQ(shown, pathText(folder / L"chosen"));
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), shown + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Start, SavedOnlyAtTheCloseTest,
                         ::testing::Values(SavedFileCase{"WithoutFile", std::nullopt},
                                           SavedFileCase{"WithFile", "C:\\before\r\n"}),
                         caseName<SavedFileCase>);

}  // namespace
}  // namespace grimlode::gui_test
