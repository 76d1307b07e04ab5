/*
 * Shows build details in a message box; the date and time are those of this source file's own
 * compilation.
 */
#include "app/information_box.h"

#include "ui/dialogs.h"

namespace grimlode {

std::string informationText() {
  return "Grimlode v0.03\r\n"
         "Window layer: grimlode ui 1.0 (Win32 Unicode API)\r\n"
         "Compiler: GCC " __VERSION__
         "\r\n"
         "Built: " __DATE__ " " __TIME__;
}

void showInformationBox() { ui::showMessageBox(informationText(), "Grimlode"); }

}  // namespace grimlode
