// The shortcut menu of the file list's rows: a right click on a row (which selects it first),
// Shift+F10 or the menu key opens it; its items open the information window, show the file in
// Explorer, copy the full path and start the hex editor. No row, no menu. Runs under both
// locales.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/child_processes.h"
#include "driver/clipboard.h"
#include "driver/information_window_fixture.h"
#include "driver/program_copy.h"
#include "driver/scoped_variable.h"
#include "driver/screenshot.h"
#include "driver/shown_texts.h"
#include "driver/test_paths.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

// The items as given to the menu: "&" before the letter that chooses an item, a tab before the
// key that does the same in the list.
const std::vector<std::string> kItemTexts = {
    "&Информация о файле\tEnter",
    "Показать в &Проводнике",
    "&Копировать путь\tCtrl+C",
    "&Hex Edit",
};
constexpr wchar_t kOpenLetter = L'и';
constexpr wchar_t kExplorerLetter = L'п';
constexpr wchar_t kCopyLetter = L'к';
constexpr wchar_t kHexEditLetter = L'h';

constexpr std::wstring_view kRecordFile = L"hexed-commands.txt";
constexpr std::wstring_view kShowCodeFile = L"hexed-show-codes.txt";
// Long enough for a posted click or key to have been handled, had it opened anything.
constexpr milliseconds kNothingOpens{1000};

std::wstring folderOf(const std::wstring& file) { return file.substr(0, file.find_last_of(L'\\')); }

std::wstring windowsFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetSystemWindowsDirectoryW(folder, MAX_PATH);
  return folder;
}

class RowMenuTest : public InformationWindowFixture {
 protected:
  // Rows "a" and "b"; b's folder has a comma and blanks, which Explorer's arguments must keep.
  void SetUp() override {
    folder.makeFolder(L"tree");
    folder.makeFolder(L"tree\\копия, вторая");
    folder.writeFile(L"tree\\a.ogf", OgfBuilder::model("a", "a").str());
    folder.writeFile(kSecondFile, OgfBuilder::model("b", "b").str());
  }

  void startAndScan() {
    startMainWindow();
    scan(pathOf(L"tree"));
    ASSERT_EQ(listBoxRows(controls.fileListBox), (std::vector<std::string>{"a", "b"}));
  }

  HWND rightClickForMenu(int row) {
    rightClickRow(controls.fileListBox, row);
    return program->waitForMenu();
  }

  void chooseAndWaitForTheMenuToClose(HWND menu, wchar_t letter) {
    chooseMenuItem(menu, letter);
    program->waitForNoMenu();
  }

  void expectNoMenu() const {
    EXPECT_FALSE(pollUntil(kNothingOpens, [&] { return program->findMenu() != nullptr; }))
        << "a menu opened";
  }

  std::string waitForRecord(std::wstring_view file = kRecordFile) const {
    std::string record;
    pollUntil(milliseconds{10000}, [&] {
      record = folder.readFile(file).value_or("");
      return !record.empty();
    });
    return record;
  }

  static constexpr std::wstring_view kSecondFile = L"tree\\копия, вторая\\b.ogf";
};

TEST_F(RowMenuTest, RightClickSelectsTheRowAndShowsTheItemsAtThePointer) {
  startAndScan();
  const HWND menu = rightClickForMenu(1);
  EXPECT_EQ(listBoxCurrentRow(controls.fileListBox), 1) << "the row is selected first";

  const std::vector<ShownMenuItem> items = readShownMenu(*program, menu);
  std::vector<std::string> texts;
  for (const ShownMenuItem& item : items) {
    texts.push_back(item.text);
    EXPECT_TRUE(item.enabled) << item.text;
  }
  EXPECT_EQ(texts, kItemTexts);
  ASSERT_EQ(items.size(), kItemTexts.size());
  EXPECT_TRUE(items[0].isDefault) << "opening the file is the bold default item";
  for (std::size_t i = 1; i < items.size(); ++i) EXPECT_FALSE(items[i].isDefault) << items[i].text;

  // Under the pointer, over its first item: the second click of a double click chooses it.
  const POINT pointer = rowScreenPoint(controls.fileListBox, 1);
  const RECT place = outerRect(menu);
  EXPECT_TRUE(PtInRect(&place, pointer));

  RECT shown{};
  const RECT window = outerRect(mainWindow);
  UnionRect(&shown, &window, &place);
  InflateRect(&shown, 12, 12);
  saveScreenshot(artefactFolder() / ("context-menu-cp" + std::to_string(GetACP()) + ".bmp"), shown);

  dismissMenu(menu);
  program->waitForNoMenu();
  EXPECT_EQ(findInformationWindow(*program), nullptr);
  // The status bar follows the selection as after a left click.
  EXPECT_EQ(waitForStatus(pathOf(kSecondFile)), pathOf(kSecondFile));
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(RowMenuTest, OpenShowsTheRowInTheInformationWindow) {
  startAndScan();
  chooseAndWaitForTheMenuToClose(rightClickForMenu(1), kOpenLetter);
  const HWND window = waitForInformationWindow(*program);
  const InformationWindowControls info = findInformationWindowControls(window);
  EXPECT_NE(windowText(info.descriptionMemo).find(pathOf(kSecondFile)), std::string::npos);
  EXPECT_FALSE(IsWindowEnabled(mainWindow)) << "modal, as after a double click";
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

// The letter is typed at once after the right click, with the pointer where it clicked: a key
// is not the second click of a double click, which would choose the default item instead.
TEST_F(RowMenuTest, CopyPathPutsTheFullPathOnTheClipboard) {
  startAndScan();
  setClipboardText(L"before");
  chooseAndWaitForTheMenuToClose(rightClickForMenu(1), kCopyLetter);
  const std::wstring path = (folder / kSecondFile).wstring();
  std::optional<std::wstring> copied;
  pollUntil(kDialogTimeout, [&] {
    copied = clipboardText();
    return copied == path;
  });
  EXPECT_EQ(copied, path);
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(RowMenuTest, HexEditStartsTheEditorOnTheRowAsTheButtonDoes) {
  // The stand-in beside a copy of the program, where the editor is looked for first.
  const auto programCopy = copyProgramInto(folder / L"program", true);
  {
    const ScopedVariable programOverride(L"GRIMLODE_EXE", programCopy.wstring());
    startAndScan();
  }
  chooseAndWaitForTheMenuToClose(rightClickForMenu(1), kHexEditLetter);
  EXPECT_EQ(waitForRecord(L"program\\hexed-commands.txt"),
            "hexed.exe \"" + pathOf(kSecondFile) + "\"\n");
  EXPECT_EQ(folder.readFile(L"program\\hexed-show-codes.txt"), "1\n");
  EXPECT_FALSE(pollUntil(kNothingOpens, [&] { return program->findDialog() != nullptr; }))
      << "no notice when the editor starts";
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(RowMenuTest, HexEditWithoutTheEditorShowsWhereItWasLookedFor) {
  startAndScan();
  chooseAndWaitForTheMenuToClose(rightClickForMenu(0), kHexEditLetter);
  const HWND box = program->waitForDialog();
  EXPECT_EQ(windowText(box), kHexEditButtonText);
  EXPECT_EQ(messageBoxText(box), hexEditorNotFoundText(toUtf8(folderOf(programPath()))));
  EXPECT_EQ(GetWindow(box, GW_OWNER), mainWindow);
  EXPECT_FALSE(IsWindowEnabled(mainWindow)) << "the notice is modal to the main window";
  confirmDialog(box);
  program->waitForNoDialog();
  EXPECT_TRUE(IsWindowEnabled(mainWindow));
  EXPECT_EQ(closeProgram(), 0u);
}

// Explorer is started from the Windows folder by its full path, with the file selected; an
// "explorer.exe" in the program's folder or the current folder (here the editor's stand-in,
// which would leave a record) is never started instead.
TEST_F(RowMenuTest, ShowInExplorerStartsTheSystemsExplorerWithTheFileSelected) {
  const auto programCopy = copyProgramInto(folder / L"program", false);
  for (const wchar_t* planted : {L"program\\explorer.exe", L"explorer.exe"}) {
    ASSERT_TRUE(CopyFileW(hexEditorStubPath().c_str(), (folder / planted).c_str(), FALSE));
  }
  {
    const ScopedVariable programOverride(L"GRIMLODE_EXE", programCopy.wstring());
    startAndScan();
  }
  const ChildProcessesEnder explorers(program->processId(), L"explorer.exe\" /select,");
  chooseAndWaitForTheMenuToClose(rightClickForMenu(1), kExplorerLetter);

  const std::wstring expected = L"\"" + windowsFolder() + L"\\explorer.exe\" /select,\"" +
                                (folder / kSecondFile).wstring() + L"\"";
  std::vector<std::wstring> started;
  pollUntil(kDialogTimeout, [&] {
    started.clear();
    for (const ChildProcess& child : childProcessesOf(program->processId())) {
      // Wine may start its desktop process from the program as well.
      if (_wcsicmp(child.exeName.c_str(), L"explorer.exe") == 0 &&
          !child.commandLine.ends_with(L" /desktop"))
        started.push_back(child.commandLine);
    }
    return !started.empty();
  });
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(toUtf8(started[0]), toUtf8(expected));
  EXPECT_EQ(folder.readFile(L"program\\hexed-commands.txt"), std::nullopt);
  EXPECT_EQ(folder.readFile(kRecordFile), std::nullopt);
  EXPECT_EQ(program->findDialog(), nullptr);
  EXPECT_EQ(closeProgram(), 0u);
}

// The command lines of the Explorers the program has started, once there is one.
std::vector<std::wstring> startedExplorers(const ProgramUnderTest& program) {
  std::vector<std::wstring> started;
  pollUntil(kDialogTimeout, [&] {
    started.clear();
    for (const ChildProcess& child : childProcessesOf(program.processId())) {
      // Wine may start its desktop process from the program as well.
      if (_wcsicmp(child.exeName.c_str(), L"explorer.exe") == 0 &&
          !child.commandLine.ends_with(L" /desktop"))
        started.push_back(child.commandLine);
    }
    return !started.empty();
  });
  return started;
}

// Whether two paths name one file: the same volume and file index.
bool sameFile(const std::wstring& first, const std::wstring& second) {
  const auto identity = [](const std::wstring& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::optional<std::wstring>();
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return std::optional<std::wstring>();
    return std::optional<std::wstring>(std::to_wstring(info.dwVolumeSerialNumber) + L":" +
                                       std::to_wstring(info.nFileIndexHigh) + L":" +
                                       std::to_wstring(info.nFileIndexLow));
  };
  const std::optional<std::wstring> one = identity(first);
  return one.has_value() && one == identity(second);
}

struct ExplorerPathCase {
  const char* name;
  const wchar_t* tree;  // under the work folder, the current folder; holds one file, "c.ogf"
  bool typedRelative;   // the folder typed as the tree's relative path, else as its full path
  bool typedWithSlashes;
};
void PrintTo(const ExplorerPathCase& test, std::ostream* out) { *out << test.name; }

// A folder name of 100 characters: three of them make a path past 260 characters.
const std::wstring kLongName(100, L'д');
const std::wstring kLongTree = L"long\\" + kLongName + L"\\" + kLongName + L"\\" + kLongName;

class ExplorerPathTest : public RowMenuTest,
                         public ::testing::WithParamInterface<ExplorerPathCase> {};

// Explorer takes no relative path, no "/" and nothing past 260 characters: it gets the file's
// full path with backslashes, past 260 characters its short form, which names the same file.
TEST_P(ExplorerPathTest, ExplorerGetsAFullBackslashedPathItCanTake) {
  const ExplorerPathCase& test = GetParam();
  const std::wstring tree = test.tree;
  const std::filesystem::path file = folder / (tree + L"\\c.ogf");
  ASSERT_TRUE(std::filesystem::create_directories(L"\\\\?\\" + file.parent_path().wstring()));
  const HANDLE created = CreateFileW((L"\\\\?\\" + file.wstring()).c_str(), GENERIC_WRITE, 0,
                                     nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  CloseHandle(created);
  startMainWindow();
  std::wstring typed = test.typedRelative ? tree : (folder / tree).wstring();
  if (test.typedWithSlashes) std::replace(typed.begin(), typed.end(), L'\\', L'/');
  scan(toUtf8(typed));
  ASSERT_EQ(listBoxRows(controls.fileListBox), std::vector<std::string>{"c"});
  const ChildProcessesEnder explorers(program->processId(), L"explorer.exe\" /select,");
  chooseAndWaitForTheMenuToClose(rightClickForMenu(0), kExplorerLetter);
  const std::vector<std::wstring> started = startedExplorers(*program);
  ASSERT_EQ(started.size(), 1u);
  const std::wstring head = L"\"" + windowsFolder() + L"\\explorer.exe\" /select,\"";
  ASSERT_TRUE(started[0].starts_with(head) && started[0].ends_with(L"\"")) << toUtf8(started[0]);
  const std::wstring given = started[0].substr(head.size(), started[0].size() - head.size() - 1);
  EXPECT_LT(given.size(), static_cast<std::size_t>(MAX_PATH)) << toUtf8(given);
  EXPECT_EQ(given.find(L'/'), std::wstring::npos) << toUtf8(given);
  if (file.wstring().size() < MAX_PATH) {
    EXPECT_EQ(toUtf8(given), toUtf8(file.wstring()));
  } else {
    EXPECT_TRUE(sameFile(L"\\\\?\\" + given, L"\\\\?\\" + file.wstring())) << toUtf8(given);
  }
  EXPECT_EQ(program->findDialog(), nullptr);
  EXPECT_EQ(closeProgram(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExplorerPathTest,
    ::testing::Values(ExplorerPathCase{"Relative", L"tree\\relative", true, false},
                      ExplorerPathCase{"RelativeWithSlashes", L"tree\\rel\\sub", true, true},
                      ExplorerPathCase{"FullWithSlashes", L"tree\\slashes", false, true},
                      ExplorerPathCase{"PastMaxPath", kLongTree.c_str(), false, false}),
    caseName<ExplorerPathCase>);

// Shift+F10 and the menu key open the menu for the current row, just below it.
TEST_F(RowMenuTest, KeysOpenTheMenuBelowTheCurrentRow) {
  startAndScan();
  clickRow(controls.fileListBox, 1);
  waitFor("the focus on the list", milliseconds{2000},
          [&] { return focusedWindow(program->threadId()) == controls.fileListBox; });
  RECT row{};
  sendMessage(controls.fileListBox, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  POINT below{row.left, row.bottom};
  ClientToScreen(controls.fileListBox, &below);

  pressKey(mainWindow, VK_F10, {VK_SHIFT});
  HWND menu = program->waitForMenu();
  const RECT place = outerRect(menu);
  EXPECT_EQ(place.left, below.x);
  EXPECT_EQ(place.top, below.y);
  EXPECT_EQ(readShownMenu(*program, menu).size(), kItemTexts.size());
  dismissMenu(menu);
  program->waitForNoMenu();

  setClipboardText(L"before");
  pressKey(mainWindow, VK_APPS);
  menu = program->waitForMenu();
  chooseAndWaitForTheMenuToClose(menu, kCopyLetter);
  std::optional<std::wstring> copied;
  pollUntil(kDialogTimeout, [&] {
    copied = clipboardText();
    return copied == (folder / kSecondFile).wstring();
  });
  EXPECT_EQ(copied, (folder / kSecondFile).wstring());
  EXPECT_EQ(closeProgram(), 0u);
}

// The keyboard's request for the menu is told by -1 in both coordinates of the point: in a
// 64-bit lParam that is also 0xFFFFFFFF, whose high half is zero. Either opens the menu below the
// current row, as Shift+F10 does.
TEST_F(RowMenuTest, TheKeyboardsRequestIsToldByBothCoordinates) {
  startAndScan();
  clickRow(controls.fileListBox, 1);
  RECT row{};
  sendMessage(controls.fileListBox, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  POINT below{row.left, row.bottom};
  ClientToScreen(controls.fileListBox, &below);
  for (const LPARAM point : {LPARAM{-1}, static_cast<LPARAM>(MAKELPARAM(0xFFFF, 0xFFFF))}) {
    PostMessageW(controls.fileListBox, WM_CONTEXTMENU,
                 reinterpret_cast<WPARAM>(controls.fileListBox), point);
    const HWND menu = program->waitForMenu();
    const RECT place = outerRect(menu);
    EXPECT_EQ(place.left, below.x) << "lParam " << std::hex << point;
    EXPECT_EQ(place.top, below.y) << "lParam " << std::hex << point;
    dismissMenu(menu);
    program->waitForNoMenu();
  }
  EXPECT_EQ(closeProgram(), 0u);
}

// A right double click, as a user makes it, on a row just above the screen's bottom edge: the
// system moves the menu up to fit, and the second click lands on another item than the first
// ("Hex Edit" at the bottom); it still opens the file, as a right double click does anywhere.
TEST_F(RowMenuTest, RightDoubleClickNearTheScreensEdgeOpensTheFile) {
  startAndScan();
  const RECT work = [] {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
  }();
  const RECT window = outerRect(mainWindow);
  const int lift = rowScreenPoint(controls.fileListBox, 1).y - (work.bottom - 12);
  SetWindowPos(mainWindow, nullptr, window.left, window.top - lift, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  const POINT row = rowScreenPoint(controls.fileListBox, 1);
  ASSERT_EQ(row.y, work.bottom - 12);
  ASSERT_EQ(WindowFromPoint(row), controls.fileListBox);
  doubleClickOnScreen(row, true);
  const HWND info = waitForInformationWindow(*program);
  EXPECT_NE(
      windowText(findInformationWindowControls(info).descriptionMemo).find(pathOf(kSecondFile)),
      std::string::npos);
  EXPECT_EQ(program->findDialog(), nullptr) << "a notice of \"Hex Edit\"";
  EXPECT_EQ(program->findMenu(), nullptr);
  closeInformationWindow(info);
  EXPECT_EQ(program->findDialog(), nullptr) << "a notice of \"Hex Edit\"";
  EXPECT_EQ(closeProgram(), 0u);
}

// Closed from outside (the taskbar) while the menu is open: the program ends as usual.
TEST_F(RowMenuTest, ClosingTheWindowWhileTheMenuIsOpenEndsTheProgram) {
  startAndScan();
  rightClickForMenu(0);
  PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  EXPECT_EQ(program->waitForExit(), 0u);
  EXPECT_EQ(savedFile(), savedFolderFile(pathOf(L"tree")));
}

TEST_F(RowMenuTest, NoMenuOnAnEmptyList) {
  startMainWindow();
  rightClickAt(controls.fileListBox, {10, 10});
  expectNoMenu();
  // A left click gives the empty list the focus; the keys find no row either.
  PostMessageW(controls.fileListBox, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PostMessageW(controls.fileListBox, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  waitFor("the focus on the list", milliseconds{2000},
          [&] { return focusedWindow(program->threadId()) == controls.fileListBox; });
  pressKey(mainWindow, VK_F10, {VK_SHIFT});
  pressKey(mainWindow, VK_APPS);
  expectNoMenu();
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(RowMenuTest, NoMenuBelowTheLastRowNorWithoutACurrentRow) {
  startAndScan();
  RECT last{};
  sendMessage(controls.fileListBox, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&last));
  rightClickAt(controls.fileListBox, {last.left + 5, last.bottom + 5});
  expectNoMenu();
  EXPECT_EQ(listBoxCurrentRow(controls.fileListBox), -1) << "no row was selected";

  clickRow(controls.fileListBox, 0);
  selectRow(controls.fileListBox, -1);
  pressKey(mainWindow, VK_F10, {VK_SHIFT});
  expectNoMenu();
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
