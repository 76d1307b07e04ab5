/*
 * Starts the program in the work folder, then waits for its main window before looking up that
 * window's controls.
 */
#include "gui_test_fixture.h"

namespace grimlode::gui_test {

ProgramUnderTest& GrimlodeTest::startProgram(std::wstring_view arguments) {
  return program.emplace(folder.path(), arguments);
}

void GrimlodeTest::startMainWindow(std::wstring_view arguments) {
  mainWindow = startProgram(arguments).waitForMainWindow();
  controls = findMainWindowControls(mainWindow);
}

}  // namespace grimlode::gui_test
