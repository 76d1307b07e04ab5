/*
 * Starts the program in the test's folder, and finds the main window's controls once that window
 * is ready.
 */
#include "gui_test_fixture.h"

namespace grimlode::gui_test {

ProgramUnderTest& GrimlodeTest::startProgram(std::wstring_view arguments) {
  // Replacing an earlier run destroys it first, which ends it if it still runs.
  return program.emplace(folder.path(), arguments);
}

void GrimlodeTest::startMainWindow(std::wstring_view arguments, std::chrono::milliseconds timeout) {
  mainWindow = startProgram(arguments).waitForMainWindow(timeout);
  controls = findMainWindowControls(mainWindow);
}

}  // namespace grimlode::gui_test
