// Where the program under test and the artefact folder are. The build passes both as Unix paths
// when it cross-compiles; the environment variables GRIMLODE_EXE and GRIMLODE_ARTEFACTS override.
#pragma once

#include <filesystem>
#include <string>

namespace grimlode::gui_test {

// The Windows path of grimlode.exe.
std::wstring programPath();
// The Windows path of the tests' stand-in for "hexed.exe" (GRIMLODE_HEXED_STUB overrides).
std::wstring hexEditorStubPath();
// The Windows path of the text probe's hook library (GRIMLODE_TEXT_PROBE overrides).
std::wstring textProbePath();
// The Windows path of the file call gate's hook library (GRIMLODE_FILE_CALL_GATE overrides).
std::wstring fileCallGatePath();
// The tests' planted "comctl32.dll", which leaves a mark beside itself when it is loaded, and a
// program that imports comctl32 the plain way (GRIMLODE_PLANTED_COMCTL32 and
// GRIMLODE_COMCTL32_IMPORTER override).
std::wstring plantedComctl32Path();
std::wstring comctl32ImporterPath();
// The folder for screenshots, created when missing.
std::filesystem::path artefactFolder();

}  // namespace grimlode::gui_test
