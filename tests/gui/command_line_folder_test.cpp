// A folder given as the first command-line parameter (dropped on the program's icon, sent to it
// from Explorer, named in a shortcut): chosen as a confirmed "Выбор " chooses one, after the
// remembered folder has been read; a file stands for its folder; nothing is scanned until
// "Заполнить спмсок". A parameter that names nothing leaves the remembered folder. Runs under
// both locales.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "driver/scan_fixture.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

// Beyond code page 1251 as well as Cyrillic: the command line is read as UTF-16.
constexpr std::wstring_view kWideFolder = L"tree\\Модели Ω 日本";

struct FolderCase {
  const char* name;
  // After the program's path; "%F" stands for the work folder (the current folder).
  const wchar_t* arguments;
  // What the folder edit shows, "%F" again; null: the remembered folder stays.
  const wchar_t* chosen;
};

void PrintTo(const FolderCase& test, std::ostream* out) { *out << test.name; }

const FolderCase kFolderCases[] = {
    {"Plain", L"%F\\tree\\plain", L"%F\\tree\\plain"},
    {"QuotedWithBlanks", L"\"%F\\tree\\with blanks\"", L"%F\\tree\\with blanks"},
    {"CyrillicAndBeyondTheAnsiCodePage", L"\"%F\\tree\\Модели Ω 日本\"",
     L"%F\\tree\\Модели Ω 日本"},
    {"AFileStandsForItsFolder", L"\"%F\\tree\\Модели Ω 日本\\танк.ogf\"",
     L"%F\\tree\\Модели Ω 日本"},
    {"RelativeToTheCurrentFolder", L"tree\\plain", L"%F\\tree\\plain"},
    {"SeparatorAtTheEnd", L"\"%F\\tree\\with blanks\\\"", L"%F\\tree\\with blanks"},
    {"SlashesAsSeparators", L"%F/tree/plain", L"%F\\tree\\plain"},
    {"DriveRoot", L"C:\\", L"C:\\"},
    {"FollowedByFurtherParameters", L"\"%F\\tree\\plain\" /ih other", L"%F\\tree\\plain"},
    {"AfterEmptyQuotes", L"\"\" \"%F\\tree\\plain\"", L"%F\\tree\\plain"},
    {"MissingFolder", L"\"%F\\tree\\missing\"", nullptr},
    {"MissingFileInAFolderThatExists", L"%F\\tree\\plain\\missing.ogf", nullptr},
    {"DeviceName", L"COM1", nullptr},
    {"EmptyQuotesOnly", L"\"\"", nullptr},
};

class CommandLineFolderTest : public ScanFixture {
 protected:
  void SetUp() override {
    folder.makeFolder(L"tree");
    folder.makeFolder(L"tree\\plain");
    folder.makeFolder(L"tree\\with blanks");
    folder.makeFolder(kWideFolder);
    folder.writeFile(L"tree\\plain\\a.ogf", OgfBuilder::model("a", "a").str());
    folder.writeFile(std::wstring(kWideFolder) + L"\\танк.ogf", OgfBuilder::model("t", "t").str());
  }

  std::wstring withWorkFolder(std::wstring_view text) const {
    std::wstring result(text);
    const std::wstring work = folder.path().wstring();
    for (std::size_t at = 0; (at = result.find(L"%F", at)) != std::wstring::npos;
         at += work.size()) {
      result.replace(at, 2, work);
    }
    return result;
  }

  // The folder edit's text once it is `expected`, or when time is up: the parameter is checked
  // beside the window, which shows the remembered folder meanwhile.
  std::string waitForFolder(const std::string& expected) const {
    std::string shown;
    pollUntil(kDialogTimeout, [&] {
      shown = windowText(controls.folderEdit);
      return shown == expected;
    });
    return shown;
  }
  // Nothing has been scanned: no rows, no log.
  void expectNothingScanned() const {
    EXPECT_EQ(listBoxCount(controls.fileListBox), 0);
    EXPECT_EQ(windowText(controls.logMemo), "");
  }
};

class CommandLineFolderCaseTest : public CommandLineFolderTest,
                                  public ::testing::WithParamInterface<FolderCase> {};

TEST_P(CommandLineFolderCaseTest, ChoosesTheFolderAndSavesItAtTheClose) {
  const FolderCase& test = GetParam();
  writeSavedFile("C:\\before\r\n");
  startMainWindow(withWorkFolder(test.arguments));
  const std::string expected = test.chosen ? toUtf8(withWorkFolder(test.chosen)) : "C:\\before";
  EXPECT_EQ(waitForFolder(expected), expected);
  EXPECT_EQ(program->findDialog(), nullptr);
  expectNothingScanned();
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), savedFolderFile(expected));
}

INSTANTIATE_TEST_SUITE_P(Parameters, CommandLineFolderCaseTest, ::testing::ValuesIn(kFolderCases),
                         caseName<FolderCase>);

TEST_F(CommandLineFolderTest, WithoutASavedFolderTheParameterIsShownAndSaved) {
  startMainWindow(L"\"" + (folder / kWideFolder).wstring() + L"\"");
  const std::string chosen = pathOf(kWideFolder);
  EXPECT_EQ(waitForFolder(chosen), chosen);
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), savedFolderFile(chosen));
}

TEST_F(CommandLineFolderTest, TheFolderIsScannedOnlyByTheFillButton) {
  startMainWindow(L"\"" + (folder / kWideFolder).wstring() + L"\"");
  EXPECT_FALSE(pollUntil(kTickWait, [&] {
    return listBoxCount(controls.fileListBox) > 0 || !logText().empty();
  })) << "a scan started by itself";
  click(controls.fillButton);
  waitForReport();
  EXPECT_EQ(listBoxRows(controls.fileListBox), std::vector<std::string>{"танк"});
  EXPECT_EQ(closeProgram(), 0u);
}

// The window does not wait for the check of the parameter, which on a share that does not
// answer takes as long as the share: a folder typed once the window shows stays, whether the
// check answers before the typing or after it.
TEST_F(CommandLineFolderTest, AFolderTypedOnceTheWindowShowsIsNotReplacedByTheParameter) {
  writeSavedFile("C:\\before\r\n");
  startMainWindow(L"\"" + (folder / L"tree\\plain").wstring() + L"\"");
  typeText(controls.folderEdit, "D:\\typed");
  EXPECT_FALSE(pollUntil(milliseconds{1000}, [&] {
    return windowText(controls.folderEdit) != "D:\\typed";
  })) << windowText(controls.folderEdit);
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), "D:\\typed\r\n");
}

// As after a confirmed "Выбор ": a later cancelled browse with the edit emptied shows the folder
// of the command line again, not the one "SAV.TXT" held.
TEST_F(CommandLineFolderTest, ACancelledBrowseAfterwardsFallsBackToTheParameterFolder) {
  writeSavedFile("C:\\before\r\n");
  startMainWindow(L"\"" + (folder / L"tree\\with blanks").wstring() + L"\"");
  ASSERT_EQ(waitForFolder(pathOf(L"tree\\with blanks")), pathOf(L"tree\\with blanks"));
  typeText(controls.folderEdit, "");
  postClick(controls.browseButton);
  cancelDialog(program->waitForDialog());
  program->waitForNoDialog();
  EXPECT_EQ(windowText(controls.folderEdit), pathOf(L"tree\\with blanks"));
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
