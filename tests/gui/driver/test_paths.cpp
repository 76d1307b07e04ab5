/*
 * Finds the files and the folder the tests need: an environment variable wins over the path built
 * in at compile time, and either one is turned into Windows form.
 */
#include "test_paths.h"

#include <windows.h>

#include <algorithm>

#include "wide_text.h"

namespace grimlode::gui_test {
namespace {

// The first call counts the terminating null and the second does not: for a value of 4 characters
// they return 5 and 4, so the resize drops the null.
std::wstring environmentVariable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return value;
}

// Wine maps the Unix root to drive Z:, so "/a/b" is "Z:\a\b" for the Windows side.
std::wstring toWindowsPath(std::wstring path) {
  if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::wstring configured(const wchar_t* variable, const char* builtIn) {
  std::wstring value = environmentVariable(variable);
  // A variable that is set but empty counts as not set.
  if (value.empty()) value = toWide(builtIn);
  return toWindowsPath(value);
}

}  // namespace

std::wstring programPath() { return configured(L"GRIMLODE_EXE", GRIMLODE_EXE_PATH); }

std::wstring hexEditorStubPath() {
  return configured(L"GRIMLODE_HEXED_STUB", GRIMLODE_HEXED_STUB_PATH);
}

std::wstring textProbePath() {
  return configured(L"GRIMLODE_TEXT_PROBE", GRIMLODE_TEXT_PROBE_PATH);
}

std::wstring fileCallGatePath() {
  return configured(L"GRIMLODE_FILE_CALL_GATE", GRIMLODE_FILE_CALL_GATE_PATH);
}

std::wstring plantedComctl32Path() {
  return configured(L"GRIMLODE_PLANTED_COMCTL32", GRIMLODE_PLANTED_COMCTL32_PATH);
}

std::wstring comctl32ImporterPath() {
  return configured(L"GRIMLODE_COMCTL32_IMPORTER", GRIMLODE_COMCTL32_IMPORTER_PATH);
}

std::filesystem::path artefactFolder() {
  std::filesystem::path folder = configured(L"GRIMLODE_ARTEFACTS", GRIMLODE_ARTEFACTS_PATH);
  // Creates missing parents too, accepts a folder that already exists, and throws when creation
  // fails.
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace grimlode::gui_test
