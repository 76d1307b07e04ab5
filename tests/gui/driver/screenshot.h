// Pictures of the screen kept as test artefacts.
#pragma once

#include <windows.h>

#include <filesystem>

namespace grimlode::gui_test {

// Saves the whole screen as a 24-bit BMP file.
void saveScreenshot(const std::filesystem::path& file);
// Saves the part of the screen in `region` (screen coordinates).
void saveScreenshot(const std::filesystem::path& file, const RECT& region);
// Brings `window` to the front, lets it finish painting, then saves the window and a margin of
// the desktop around it.
void saveShownScreen(HWND window, const std::filesystem::path& file);

}  // namespace grimlode::gui_test
