// DLLs from the system folder only: a "comctl32.dll" planted beside grimlode.exe (a download
// folder) is never loaded, even with Wine told to prefer a native DLL of that name, as Windows
// prefers the program's folder; and the program works (a scan, the status bar, the folder
// browser, the information window). The same plant beside a program that imports comctl32 the
// plain way is loaded: the plant is live. Runs under both locales.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/find_dialog_controls.h"
#include "driver/information_window_fixture.h"
#include "driver/scoped_variable.h"
#include "driver/test_paths.h"
#include "driver/unique_handle.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

constexpr std::wstring_view kMark = L"planted-comctl32-loaded.txt";

// Wine's per-program DLL overrides: a native comctl32.dll is preferred to Wine's own for the
// program of that name, as Windows takes one from the program's folder. Removed again when the
// owner goes. (WINEDLLOVERRIDES would not do: Wine reads it from the environment it was started
// with, not from the one a program hands on to the programs it starts.)
class PreferNativeComctl32 {
 public:
  explicit PreferNativeComctl32(const std::wstring& exeName)
      : programKey_(L"Software\\Wine\\AppDefaults\\" + exeName) {
    HKEY existing = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, programKey_.c_str(), 0, KEY_READ, &existing) ==
        ERROR_SUCCESS) {
      programKeyExisted_ = true;
      RegCloseKey(existing);
    }
    const std::wstring overrides = programKey_ + L"\\DllOverrides";
    const wchar_t order[] = L"native,builtin";
    if (RegSetKeyValueW(HKEY_CURRENT_USER, overrides.c_str(), L"comctl32", REG_SZ, order,
                        sizeof(order)) != ERROR_SUCCESS)
      throw DriverError("cannot set Wine's DLL overrides for " + toUtf8(exeName));
  }
  PreferNativeComctl32(const PreferNativeComctl32&) = delete;
  PreferNativeComctl32& operator=(const PreferNativeComctl32&) = delete;
  ~PreferNativeComctl32() {
    if (programKeyExisted_) {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, (programKey_ + L"\\DllOverrides").c_str(), L"comctl32");
    } else {
      RegDeleteTreeW(HKEY_CURRENT_USER, programKey_.c_str());
    }
  }

 private:
  std::wstring programKey_;
  bool programKeyExisted_ = false;
};

class SystemDllsTest : public InformationWindowFixture {
 protected:
  void SetUp() override {
    folder.makeFolder(L"tree");
    folder.writeFile(L"tree\\a.ogf", OgfBuilder::model("a", "a").str());
    folder.makeFolder(L"download");
  }
  void plant() const {
    ASSERT_TRUE(CopyFileW(plantedComctl32Path().c_str(),
                          (folder / L"download\\comctl32.dll").c_str(), FALSE))
        << "cannot copy " << toUtf8(plantedComctl32Path());
  }
  // What the plant leaves when it is loaded: the path of the program that loaded it.
  std::optional<std::string> plantMark() const {
    return folder.readFile(std::wstring(L"download\\") + std::wstring(kMark));
  }
  std::wstring copyIntoDownload(const std::wstring& file, std::wstring_view name) const {
    const std::wstring copy = (folder / L"download" / name).wstring();
    EXPECT_TRUE(CopyFileW(file.c_str(), copy.c_str(), FALSE)) << toUtf8(file);
    return copy;
  }

  const PreferNativeComctl32 preferredByTheProgram{L"grimlode.exe"};
  const PreferNativeComctl32 preferredByTheImporter{L"importer.exe"};
};

// Also when the program fails on its way: the mark is looked for after every test.
class ProtectedProgramTest : public SystemDllsTest {
 protected:
  void TearDown() override { EXPECT_EQ(plantMark(), std::nullopt) << "the planted DLL was loaded"; }
};

TEST_F(ProtectedProgramTest, PlantBesideTheProgramIsNotLoadedAndTheProgramWorks) {
  plant();
  {
    const ScopedVariable programOverride(L"GRIMLODE_EXE",
                                         copyIntoDownload(programPath(), L"grimlode.exe"));
    startMainWindow();
  }
  scan(pathOf(L"tree"));
  EXPECT_EQ(listBoxRows(controls.fileListBox), std::vector<std::string>{"a"});
  clickRow(controls.fileListBox, 0);
  EXPECT_EQ(waitForStatus(pathOf(L"tree\\a.ogf")), pathOf(L"tree\\a.ogf")) << "the status bar";
  // The folder browser: the shell and its tree view load DLLs of their own.
  postClick(controls.browseButton);
  cancelDialog(program->waitForDialog());
  program->waitForNoDialog();
  // The Find dialog: the common dialogs' library, which imports the common controls.
  pressKey(mainWindow, 'F', {VK_CONTROL});
  pressKey(waitForFindDialog(*program).dialog, VK_ESCAPE);
  program->waitForNoDialog();
  closeInformationWindow(openRow("a"));
  EXPECT_EQ(closeProgram(), 0u);
}

// Without the program's care the same plant is loaded: the test above can fail.
TEST_F(SystemDllsTest, PlantIsLoadedByAProgramThatImportsComctl32ThePlainWay) {
  plant();
  const std::wstring importer = copyIntoDownload(comctl32ImporterPath(), L"importer.exe");
  std::wstring commandLine = L"\"" + importer + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(importer.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, (folder / L"download").c_str(), &startup, &started));
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
  ASSERT_EQ(WaitForSingleObject(process.get(), static_cast<DWORD>(kExitTimeout.count())),
            WAIT_OBJECT_0);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.get(), &exitCode);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_NE(plantMark(), std::nullopt) << "the plant was not loaded";
}

}  // namespace
}  // namespace grimlode::gui_test
