// Program entry: the information switch, or the main window's run from start to close.
#include <windows.h>

#include <chrono>
#include <memory>

#include "app/information_box.h"
#include "app/main_form.h"
#include "app/system_dlls.h"
#include "core/command_line.h"
#include "platform/win32/utf16.h"
#include "ui/application.h"
#include "ui/common_controls.h"
#include "ui/events.h"

namespace {
// How long the program waits, once its windows are gone, for a stopped scan's worker, and for
// the check of the folder parameter, to end.
constexpr std::chrono::milliseconds kWorkerEndGrace{500};
}  // namespace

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
  scheme->FolderParameter = firstParameter;
  scheme->MainForm.show();
  ui::setEventDelivery(true);
  ui::runStartList();
  // Ends after the accepted close, which has saved "SAV.TXT", stopped the scan and turned event
  // delivery off again.
  ui::runMessageLoop();
  ui::destroyAllWindows();
  // A stopped scan's worker ends before its next file, normally within moments. One that waits
  // in a file call that does not return (a share that stopped answering), as may the check of
  // the folder parameter, would keep the process alive with no window: the program ends without
  // it, and without freeing what it may still use.
  if (!scheme->Scan.waitForWorkers(kWorkerEndGrace)) ExitProcess(0);
  scheme.reset();
  return 0;
}
