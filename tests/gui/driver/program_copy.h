// A copy of grimlode.exe in a folder of the test's own, for the tests of what the program looks
// for beside itself: the editor, or a planted program that must never be started.
#pragma once

#include <filesystem>

namespace grimlode::gui_test {

// Copies grimlode.exe into `place` (made when missing) and, with `editorBeside`, the editor's
// stand-in as "hexed.exe" next to it; returns the copy's path. Raises DriverError when a copy
// fails.
std::filesystem::path copyProgramInto(const std::filesystem::path& place, bool editorBeside);

}  // namespace grimlode::gui_test
