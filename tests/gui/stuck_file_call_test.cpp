// The window never waits for the scan's worker: with the worker inside a file call that does not
// return (a folder listing or a file open held at the file call gate, as a share that stopped
// answering holds it), a click on "Заполнить спмсок", Esc and a close are handled at once, and
// the program ends after the close, "SAV.TXT" written, while the call still waits. Once such a
// call returns, the run it held ends on its own and only the newer scan shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "driver/held_file_calls.h"
#include "driver/scan_fixture.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using Clock = std::chrono::steady_clock;
using grimlode::testing::OgfBuilder;

long long millisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

struct HeldCall {
  const char* name;
  const wchar_t* heldFile;  // its listing (a file in a held folder) or its open is held
};
void PrintTo(const HeldCall& call, std::ostream* out) { *out << call.name; }

class StuckFileCallTest : public ScanFixture, public ::testing::WithParamInterface<HeldCall> {
 protected:
  // tree\a.ogf, tree\b.ogf and the held file: three models.
  void SetUp() override {
    folder.makeFolder(std::filesystem::path(GetParam().heldFile).parent_path().wstring());
    for (const wchar_t* name : {L"tree\\a.ogf", L"tree\\b.ogf", GetParam().heldFile})
      folder.writeFile(name, OgfBuilder::model("m", "t").str());
  }
  // Starts the program, arms the gate and starts a scan of the tree, whose worker then waits in
  // the held call.
  void startScanThatWaitsInAFileCall() {
    startMainWindow();
    held.emplace(*program, mainWindow);
    typeText(controls.folderEdit, pathOf(L"tree"));
    click(controls.fillButton);
    held->waitForAHeldCall(kScanWait);
  }

  std::optional<HeldFileCalls> held;
};

// Each is handled while the call still waits, whatever the machine's speed: a window thread that
// waited for the worker would not answer at all. The times are printed for the record.
TEST_P(StuckFileCallTest, FillEscAndCloseAreHandledAtOnceAndTheProgramEnds) {
  startScanThatWaitsInAFileCall();

  auto start = Clock::now();
  click(controls.fillButton);  // a sent click returns once it has been handled
  const long long fill = millisecondsSince(start);

  // Esc typed, then a Tab behind it, which shows when the loop has taken the keys.
  start = Clock::now();
  const HWND focus = focusedWindow(program->threadId());
  pressKey(mainWindow, VK_ESCAPE);
  pressTab(mainWindow);
  waitFor("Esc to be handled", kDialogTimeout,
          [&] { return focusedWindow(program->threadId()) != focus; });
  const long long esc = millisecondsSince(start);

  start = Clock::now();
  PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  waitFor("the main window to go", kDialogTimeout,
          [&] { return program->hasExited() || !IsWindowVisible(mainWindow); });
  const long long close = millisecondsSince(start);
  EXPECT_EQ(program->waitForExit(), 0u);
  const long long exit = millisecondsSince(start);
  std::printf(
      "with a worker held in a file call: fill %lld ms, Esc %lld ms, close %lld ms, "
      "the process gone %lld ms after the close\n",
      fill, esc, close, exit);
  EXPECT_EQ(savedFile(), pathOf(L"tree") + "\r\n");
}

// A new scan clicked while the call waits shows nothing of the scan it left: once the call
// returns, the left run ends on its own and the new scan lists and counts the tree once.
TEST_P(StuckFileCallTest, RunLeftInAHeldCallEndsOnItsOwnAndOnlyTheNewScanShows) {
  startScanThatWaitsInAFileCall();
  click(controls.fillButton);
  held->release();
  waitForReport();
  EXPECT_EQ(listBoxCount(controls.fileListBox), 3);
  EXPECT_EQ(logText(), totalLine(3) + reportLines(3, 0, 0, 0));
  EXPECT_EQ(closeProgram(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, StuckFileCallTest,
    ::testing::Values(HeldCall{"InTheWalksListing", L"tree\\grimlode-gate\\c.ogf"},
                      HeldCall{"InTheRunsOpen", L"tree\\grimlode-gate.ogf"}),
    [](const ::testing::TestParamInfo<HeldCall>& call) { return std::string(call.param.name); });

}  // namespace
}  // namespace grimlode::gui_test
