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

HMODULE probeLibrary() {
  static const HMODULE library = LoadLibraryW(textProbePath().c_str());
  if (library == nullptr)
    throw DriverError("cannot load the text probe " + toUtf8(textProbePath()));
  return library;
}

}  // namespace

std::vector<ShownText> measureShownTexts(const ProgramUnderTest& program, HWND window) {
  const std::wstring name = probe::mappingName(program.processId());
  UniqueHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          sizeof(probe::Report), name.c_str()));
  if (!mapping) throw DriverError("cannot create the text probe's shared memory");
  const std::unique_ptr<void, ViewUnmapper> view(
      MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
  auto* report = static_cast<probe::Report*>(view.get());
  if (report == nullptr) throw DriverError("cannot map the text probe's shared memory");
  report->count = -1;

  const auto procedure = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(probeLibrary(), probe::kHookProcedure)));
  const std::unique_ptr<std::remove_pointer_t<HHOOK>, HookRemover> hook(
      SetWindowsHookExW(WH_CALLWNDPROC, procedure, probeLibrary(), program.threadId()));
  if (!hook) throw DriverError("cannot hook the program's window thread");
  sendMessage(window, RegisterWindowMessageW(probe::kMessageName), 0, 0);
  if (report->count < 0) throw DriverError("the text probe did not run in the program");

  std::vector<ShownText> texts;
  for (int i = 0; i < report->count; ++i) {
    const probe::ControlText& measured = report->controls[i];
    texts.push_back({reinterpret_cast<HWND>(measured.window),
                     {measured.width, measured.height},
                     measured.cellHeight,
                     measured.digitWidth,
                     measured.charset,
                     toUtf8(measured.face)});
  }
  return texts;
}

const ShownText& shownTextOf(const std::vector<ShownText>& texts, HWND control) {
  const auto found = std::find_if(texts.begin(), texts.end(), [control](const ShownText& text) {
    return text.control == control;
  });
  if (found == texts.end())
    throw DriverError("the probe measured no text of " + className(control));
  return *found;
}

}  // namespace grimlode::gui_test
