/*
 * Gets texts and menu items out of the program by running a hook inside it and reading what the
 * hook leaves in shared memory. Each reader first creates the memory, named after the program's
 * process id, then sends a registered message while the hook is in place, and last checks the
 * count and copies the entries into ordinary strings and vectors. The order matters: the hook
 * needs the memory to exist when the message arrives.
 */
#include "shown_texts.h"

#include <algorithm>
#include <memory>

#include "polling.h"
#include "test_paths.h"
#include "text_probe.h"
#include "unique_handle.h"
#include "wide_text.h"
#include "window_reader.h"

namespace grimlode::gui_test {
namespace {

struct ViewUnmapper {
  void operator()(void* view) const { UnmapViewOfFile(view); }
};
struct HookRemover {
  void operator()(HHOOK hook) const { UnhookWindowsHookEx(hook); }
};

// Loaded at the first call and kept for the life of the test process. A failed load is kept as
// well, so later calls throw again without another try.
HMODULE probeLibrary() {
  static const HMODULE library = LoadLibraryW(textProbePath().c_str());
  if (library == nullptr)
    throw DriverError("cannot load the text probe " + toUtf8(textProbePath()));
  return library;
}

// Shared memory of the probe's report, created by the test and filled by the hook.
template <typename Report>
class ReportView {
 public:
  // Backed by the page file, not by a file on disk. The count starts at -1, so a hook that never
  // wrote can be told from one that found nothing.
  explicit ReportView(const std::wstring& name)
      : mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    sizeof(Report), name.c_str())) {
    if (!mapping_) throw DriverError("cannot create the text probe's shared memory");
    view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, 0, 0, 0));
    if (!view_) throw DriverError("cannot map the text probe's shared memory");
    get()->count = -1;
  }
  Report* get() const { return static_cast<Report*>(view_.get()); }

 private:
  // Declared before the view, so the view is unmapped before the mapping's handle is closed.
  UniqueHandle mapping_;
  std::unique_ptr<void, ViewUnmapper> view_;
};

// Hooks the program's window thread and sends `messageName` to `window`: the hook handles it
// there before it returns.
void runProbe(const ProgramUnderTest& program, HWND window, const wchar_t* messageName) {
  const auto procedure = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(probeLibrary(), probe::kHookProcedure)));
  // This kind of hook sees sent messages, not posted ones, and is limited to the program's window
  // thread. It is removed on return, when the results are already in shared memory.
  const std::unique_ptr<std::remove_pointer_t<HHOOK>, HookRemover> hook(
      SetWindowsHookExW(WH_CALLWNDPROC, procedure, probeLibrary(), program.threadId()));
  if (!hook) throw DriverError("cannot hook the program's window thread");
  // Registering the same name gives the same message number in both processes.
  sendMessage(window, RegisterWindowMessageW(messageName), 0, 0);
}

}  // namespace

std::vector<ShownText> measureShownTexts(const ProgramUnderTest& program, HWND window) {
  const ReportView<probe::Report> view(probe::mappingName(program.processId()));
  const probe::Report* report = view.get();
  runProbe(program, window, probe::kMessageName);
  if (report->count < 0) throw DriverError("the text probe did not run in the program");

  std::vector<ShownText> texts;
  for (int i = 0; i < report->count; ++i) {
    const probe::ControlText& measured = report->controls[i];
    // The window handle crosses as a 64-bit integer; unlike a font handle it is valid in every
    // process.
    texts.push_back({reinterpret_cast<HWND>(measured.window),
                     {measured.width, measured.height},
                     measured.cellHeight,
                     measured.digitWidth,
                     measured.charset,
                     toUtf8(measured.face)});
  }
  return texts;
}

std::vector<ShownMenuItem> readShownMenu(const ProgramUnderTest& program, HWND menuWindow) {
  const ReportView<probe::MenuReport> view(probe::menuMappingName(program.processId()));
  const probe::MenuReport* report = view.get();
  runProbe(program, menuWindow, probe::kMenuMessageName);
  // Has to come before the test for any negative count, which would also catch -2.
  if (report->count == -2) throw DriverError("the menu window shows no menu");
  if (report->count < 0) throw DriverError("the menu probe did not run in the program");
  std::vector<ShownMenuItem> items;
  for (int i = 0; i < report->count; ++i) {
    const probe::MenuItem& item = report->items[i];
    // A default position of -1 matches no index, so no item is then marked as default.
    items.push_back({toUtf8(item.text), item.id, i == report->defaultPosition,
                     (item.state & MFS_DISABLED) == 0, (item.state & MFS_HILITE) != 0});
  }
  return items;
}

// The result refers into `texts`, so the vector must outlive it.
const ShownText& shownTextOf(const std::vector<ShownText>& texts, HWND control) {
  const auto found = std::find_if(texts.begin(), texts.end(), [control](const ShownText& text) {
    return text.control == control;
  });
  if (found == texts.end())
    throw DriverError("the probe measured no text of " + className(control));
  return *found;
}

}  // namespace grimlode::gui_test
