// Logoff and shutdown: Windows asks the main window whether the session may end, then tells it
// the session ends, and may end the program then without a close. Both keep the folder in
// "SAV.TXT" as the close does, and the end stops a scan without waiting for it, also one whose
// worker waits in a file call that does not return.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "driver/held_file_calls.h"
#include "driver/scan_fixture.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

class SessionEndTest : public ScanFixture {
 protected:
  // Sent as Windows sends them, and answered: a window thread that waited would not answer.
  LRESULT sendQueryEndSession() const {
    return sendMessage(mainWindow, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  }
  void sendEndSession(bool ending) const {
    sendMessage(mainWindow, WM_ENDSESSION, ending ? TRUE : FALSE, ENDSESSION_LOGOFF);
  }
};

TEST_F(SessionEndTest, TheQuestionAndTheEndSaveTheEditsFolder) {
  writeSavedFile("C:\\old\r\n");
  startMainWindow();
  typeText(controls.folderEdit, "D:\\asked");
  EXPECT_EQ(sendQueryEndSession(), TRUE) << "the session may end";
  EXPECT_EQ(savedFile(), "D:\\asked\r\n");
  // An end called off changes nothing; the program goes on.
  typeText(controls.folderEdit, "D:\\called off");
  sendEndSession(false);
  EXPECT_EQ(savedFile(), "D:\\asked\r\n");
  typeText(controls.folderEdit, "D:\\ended");
  sendEndSession(true);
  EXPECT_EQ(savedFile(), "D:\\ended\r\n");
  EXPECT_EQ(closeProgram(), 0u);
}

// The end comes while the scan's worker waits in a file call: it is answered while the call
// still waits, and the scan it stopped shows nothing more once the call returns.
TEST_F(SessionEndTest, TheEndStopsAScanWithoutWaitingForIt) {
  folder.makeFolder(L"tree");
  folder.writeFile(L"tree\\a.ogf", OgfBuilder::model("m", "t").str());
  folder.writeFile(L"tree\\grimlode-gate.ogf", OgfBuilder::model("m", "t").str());
  startMainWindow();
  std::optional<HeldFileCalls> held(std::in_place, *program, mainWindow);
  typeText(controls.folderEdit, pathOf(L"tree"));
  click(controls.fillButton);
  held->waitForAHeldCall(kScanWait);
  EXPECT_EQ(sendQueryEndSession(), TRUE);
  sendEndSession(true);
  EXPECT_EQ(savedFile(), pathOf(L"tree") + "\r\n");
  const std::string logAtTheEnd = logText();
  held->release();
  held.reset();
  EXPECT_FALSE(pollUntil(milliseconds{1500}, [&] { return logText() != logAtTheEnd; }))
      << "the stopped scan went on: " << logText();
  EXPECT_EQ(program->findDialog(), nullptr);
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
