// Program entry: the information switch, or the main window's run from start to close.
#include <windows.h>

#include <memory>

#include "app/command_line_folder.h"
#include "app/information_box.h"
#include "app/main_form.h"
#include "app/system_dlls.h"
#include "core/command_line.h"
#include "platform/win32/utf16.h"
#include "ui/application.h"
#include "ui/common_controls.h"
#include "ui/events.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  using namespace grimlode;
  // Before anything loads a DLL: the box below does, and so do the shell and the controls.
  loadDllsFromSystemFolderOnly();
  const std::string firstParameter = commandLineParameter(toUtf8(GetCommandLineW()), 1);
  if (firstParameter == kInformationSwitch) {
    showInformationBox();
    return 0;
  }

  const ui::ComApartment com;
  ui::initCommonControls(ICC_BAR_CLASSES);

  // Built with event delivery still off: nothing the controls do now reaches a handler.
  auto scheme = std::make_unique<TClassMainForm_8B3AC3C>();
  scheme->FolderFromCommandLine = folderNamedBy(firstParameter);
  scheme->MainForm.show();
  ui::setEventDelivery(true);
  ui::runStartList();
  // Ends after the accepted close, which has turned event delivery off again.
  ui::runMessageLoop();
  ui::destroyAllWindows();
  scheme.reset();
  return 0;
}
