// The first command-line parameter: "/ih" shows only the information box; anything else runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "driver/gui_test_fixture.h"
#include "driver/user_input.h"
#include "driver/wide_text.h"
#include "driver/window_reader.h"

namespace grimlode::gui_test {
namespace {

// Runs the program with command lines from two tables, one for each way it can go, and checks both
// what appears and what becomes of the saved folder file. An information run must leave that file
// as it was, present or absent, while a normal run shows its first line and keeps only that line.
// The file is compared after the program has ended, so that a write on the way out is caught as
// well.
struct CommandLineCase {
  const char* name;
  const wchar_t* arguments;
};

// Shown in the test's name and in failures.
void PrintTo(const CommandLineCase& test, std::ostream* out) { *out << test.name; }

// Quotes around the switch, blanks before it and an empty quoted pair ahead of it do not matter,
// nor does what follows it.
const CommandLineCase kInformationRuns[] = {
    {"Plain", L"/ih"},
    {"Quoted", L"\"/ih\""},
    {"WithFurtherParameters", L"/ih C:\\folder x"},
    {"AfterBlanksAndTabs", L" \t /ih"},
    {"AfterEmptyQuotes", L"\"\" /ih"},
};

// The match is exact and minds case. In the last entry the blank stands inside the quotes, so it
// belongs to the parameter, which is then four characters long.
const CommandLineCase kNormalRuns[] = {
    {"None", L""},
    {"UpperCase", L"/IH"},
    {"MinusSign", L"-ih"},
    {"FurtherCharacters", L"/ihx"},
    {"SecondParameter", L"x /ih"},
    {"QuotedWithBlank", L"\"/ih \""},
};

class InformationSwitchTest : public GrimlodeTest,
                              public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(InformationSwitchTest, ShowsOnlyTheInformationBoxAndExitsWithZero) {
  ProgramUnderTest& run = startProgram(GetParam().arguments);
  const HWND box = run.waitForDialog();
  // Asked only once the box is up.
  EXPECT_EQ(run.findMainWindow(), nullptr);
  std::string text = messageBoxText(box);
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    // std::tolower is undefined for negative values, which bytes above 0x7F become where char is
    // signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  EXPECT_NE(text.find("grimlode"), std::string::npos) << "box text: " << messageBoxText(box);
  confirmDialog(box);
  EXPECT_EQ(run.waitForExit(), 0u);
  EXPECT_EQ(savedFile(), std::nullopt) << "no SAV.TXT may be written";
}

TEST_P(InformationSwitchTest, LeavesAnExistingSavedFolderFileAlone) {
  writeSavedFile("C:\\first\r\nC:\\second\r\n");
  ProgramUnderTest& run = startProgram(GetParam().arguments);
  confirmDialog(run.waitForDialog());
  EXPECT_EQ(run.waitForExit(), 0u);
  // The second line is the telltale: a normal run would have dropped it.
  EXPECT_EQ(savedFile(), "C:\\first\r\nC:\\second\r\n");
}

INSTANTIATE_TEST_SUITE_P(Arguments, InformationSwitchTest, ::testing::ValuesIn(kInformationRuns),
                         caseName<CommandLineCase>);

class NormalRunTest : public GrimlodeTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(NormalRunTest, ShowsTheMainWindowAndRemembersTheFolder) {
  writeSavedFile("C:\\first\r\nC:\\second\r\n");
  startMainWindow(GetParam().arguments);
  EXPECT_EQ(program->findDialog(), nullptr);
  EXPECT_EQ(windowText(controls.folderEdit), "C:\\first");
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), "C:\\first\r\n");
}

INSTANTIATE_TEST_SUITE_P(Arguments, NormalRunTest, ::testing::ValuesIn(kNormalRuns),
                         caseName<CommandLineCase>);

}  // namespace
}  // namespace grimlode::gui_test
