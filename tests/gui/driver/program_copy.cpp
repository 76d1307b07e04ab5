#include "program_copy.h"

#include <windows.h>

#include <string>

#include "polling.h"
#include "test_paths.h"
#include "wide_text.h"

namespace grimlode::gui_test {
namespace {

void copyFile(const std::wstring& from, const std::filesystem::path& to) {
  // FALSE lets the copy replace an existing file.
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
    throw DriverError("cannot copy " + toUtf8(from) + " to " + toUtf8(to.wstring()) + " (error " +
                      std::to_string(GetLastError()) + ")");
  }
}

}  // namespace

std::filesystem::path copyProgramInto(const std::filesystem::path& place, bool editorBeside) {
  std::filesystem::create_directories(place);
  const std::filesystem::path copy = place / L"grimlode.exe";
  copyFile(programPath(), copy);
  // When false, a hexed.exe already in the folder stays there.
  if (editorBeside) copyFile(hexEditorStubPath(), place / L"hexed.exe");
  return copy;
}

}  // namespace grimlode::gui_test
