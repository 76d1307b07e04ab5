// The program under a Western locale (ANSI code page 1252): the Russian texts still show, and a
// folder the code page cannot hold survives the round trip through "SAV.TXT".
#include <gtest/gtest.h>

#include <string>

#include "driver/gui_test_fixture.h"
#include "driver/screenshot.h"
#include "driver/test_paths.h"
#include "driver/user_input.h"
#include "driver/wide_text.h"
#include "driver/window_reader.h"

namespace grimlode::gui_test {
namespace {

// Windows reports this number from GetACP when the ANSI code page is the Western one, which has no
// Cyrillic letters.
constexpr UINT kWesternCodePage = 1252;
const std::string kUtf8Bom = "\xEF\xBB\xBF";

class WesternLocaleTest : public GrimlodeTest {
 protected:
  // A failed ASSERT here makes googletest skip the test body, so under another code page these
  // tests fail instead of passing without having tried the Western case.
  void SetUp() override {
    ASSERT_EQ(GetACP(), kWesternCodePage) << "the test program does not run under a Western locale";
  }
};

TEST_F(WesternLocaleTest, CaptionAndControlTextsReadBackExactly) {
  startMainWindow();
  EXPECT_EQ(windowText(mainWindow), kMainCaption);
  EXPECT_EQ(windowText(controls.folderLabel), kFolderLabelText);
  EXPECT_EQ(windowText(controls.statisticsLabel), kStatisticsLabelText);
  EXPECT_EQ(windowText(controls.browseButton), kBrowseButtonText);
  EXPECT_EQ(windowText(controls.fillButton), kFillButtonText);
  EXPECT_EQ(windowText(controls.fullLogCheck), kFullLogCheckText);
  typeText(controls.folderEdit, "C:\\Папка");
  saveShownScreen(mainWindow, artefactFolder() / L"main-window-western-locale.bmp");
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(WesternLocaleTest, CyrillicFolderIsWrittenAsUtf8WithByteOrderMarkAndReadBack) {
  const std::string cyrillicFolder = "C:\\Модели\\Папка";
  startMainWindow();
  typeText(controls.folderEdit, cyrillicFolder);
  EXPECT_EQ(closeProgram(), 0u);
  // Code page 1252 cannot hold these letters, so the path is expected as UTF-8 behind the mark,
  // ended by one CR LF.
  EXPECT_EQ(savedFile(), kUtf8Bom + cyrillicFolder + "\r\n");

  startMainWindow();
  EXPECT_EQ(windowText(controls.folderEdit), cyrillicFolder);
  EXPECT_EQ(closeProgram(), 0u);
  // The second run has loaded the file and written it again: equal bytes mean that the mark is
  // neither doubled nor lost.
  EXPECT_EQ(savedFile(), kUtf8Bom + cyrillicFolder + "\r\n");
}

TEST_F(WesternLocaleTest, FolderTheCodePageHoldsStaysAnsiByteForByte) {
  // E9 and EF are é and ï in code page 1252, one byte each; the window text below is compared as
  // UTF-8, where each takes two.
  const std::string ansiFolder = "C:\\Caf\xE9\\Na\xEFve\r\n";
  writeSavedFile(ansiFolder);
  startMainWindow();
  EXPECT_EQ(windowText(controls.folderEdit), "C:\\Café\\Naïve");
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), ansiFolder);
}

}  // namespace
}  // namespace grimlode::gui_test
