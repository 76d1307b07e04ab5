// Folders and files dropped on the main window from a file manager: the folder becomes the
// search folder as a confirmed "Выбор " makes it (the edit shows it, the close saves it); a
// drop never scans or opens anything. Runs under both locales.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/drag_source.h"
#include "driver/information_window_fixture.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

constexpr DWORD kAnyEffect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

enum class DropPoint { FileList, LogMemo, FolderEdit, WindowBackground };

struct DropCase {
  const char* name;
  std::vector<const wchar_t*> items;  // relative to the work folder
  DropPoint point;
  const wchar_t* chosenFolder;
};

void PrintTo(const DropCase& test, std::ostream* out) { *out << test.name; }

const DropCase kDropCases[] = {
    {"FolderOnTheFileList", {L"tree\\Модели"}, DropPoint::FileList, L"tree\\Модели"},
    {"FileOnTheLogGivesItsFolder",
     {L"tree\\Модели\\танк.ogf"},
     DropPoint::LogMemo,
     L"tree\\Модели"},
    {"FirstOfSeveralItemsCounts",
     {L"tree\\other\\b.ogf", L"tree\\Модели"},
     DropPoint::FolderEdit,
     L"tree\\other"},
    {"FolderOnTheWindowItself", {L"tree"}, DropPoint::WindowBackground, L"tree"},
};

class DropTest : public InformationWindowFixture {
 protected:
  void SetUp() override {
    folder.makeFolder(L"tree");
    folder.makeFolder(L"tree\\Модели");
    folder.makeFolder(L"tree\\other");
    folder.writeFile(L"tree\\Модели\\танк.ogf", OgfBuilder::model("mesh", "texture").str());
    folder.writeFile(L"tree\\other\\b.ogf", OgfBuilder::model("b", "b").str());
  }

  POINT pointOf(DropPoint point) const {
    switch (point) {
      case DropPoint::FileList:
        return centreOf(controls.fileListBox);
      case DropPoint::LogMemo:
        return centreOf(controls.logMemo);
      case DropPoint::FolderEdit:
        return centreOf(controls.folderEdit);
      case DropPoint::WindowBackground:
        break;
    }
    // Left of the folder label, on the window's own background.
    const RECT label = outerRect(controls.folderLabel);
    return {(outerRect(controls.fileListBox).left + label.left) / 2,
            (label.top + label.bottom) / 2};
  }

  DWORD drop(POINT point, const std::vector<const wchar_t*>& items, DWORD allowed = kAnyEffect) {
    std::vector<std::wstring> paths;
    for (const wchar_t* item : items) paths.push_back((folder / item).wstring());
    return dropItems(point, paths, allowed);
  }

  // A drop leaves the list, the log and the windows as they were.
  void expectNothingScannedOrOpened() const {
    EXPECT_EQ(listBoxCount(controls.fileListBox), 0);
    EXPECT_EQ(windowText(controls.logMemo), "");
    EXPECT_EQ(findInformationWindow(*program), nullptr);
  }

  OleSession ole;
};

class DropCaseTest : public DropTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropCaseTest, ChoosesTheFolderAsBrowseDoesAndSavesItAtClose) {
  const DropCase& test = GetParam();
  writeSavedFile("C:\\before\r\n");
  startMainWindow();
  EXPECT_EQ(drop(pointOf(test.point), test.items), static_cast<DWORD>(DROPEFFECT_COPY));
  const std::string chosen = pathOf(test.chosenFolder);
  EXPECT_EQ(windowText(controls.folderEdit), chosen);
  expectNothingScannedOrOpened();
  EXPECT_EQ(closeProgram(), 0u);
  EXPECT_EQ(savedFile(), savedFolderFile(chosen));
}

INSTANTIATE_TEST_SUITE_P(Drops, DropCaseTest, ::testing::ValuesIn(kDropCases), caseName<DropCase>);

TEST_F(DropTest, DroppedFolderIsScannedOnlyByTheFillButton) {
  startMainWindow();
  drop(pointOf(DropPoint::FileList), {L"tree\\Модели"});
  expectNothingScannedOrOpened();
  click(controls.fillButton);
  waitFor("the scan", kDialogTimeout, [&] { return listBoxCount(controls.fileListBox) > 0; });
  EXPECT_EQ(listBoxRows(controls.fileListBox), std::vector<std::string>{"танк"});
  EXPECT_EQ(closeProgram(), 0u);
}

// A source that offers only a move would delete the items once they are "moved": refused.
TEST_F(DropTest, MoveOnlyDropIsRefused) {
  writeSavedFile("C:\\before\r\n");
  startMainWindow();
  EXPECT_EQ(drop(pointOf(DropPoint::FileList), {L"tree\\Модели"}, DROPEFFECT_MOVE),
            static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(windowText(controls.folderEdit), "C:\\before");
  // A link is as good as a copy.
  EXPECT_EQ(drop(pointOf(DropPoint::FileList), {L"tree\\Модели"}, DROPEFFECT_LINK),
            static_cast<DWORD>(DROPEFFECT_LINK));
  EXPECT_EQ(windowText(controls.folderEdit), pathOf(L"tree\\Модели"));
  EXPECT_EQ(closeProgram(), 0u);
}

// While the information window is open the main window takes no input, dropped items included.
TEST_F(DropTest, NoDropWhileTheInformationWindowIsOpen) {
  startMainWindow();
  const HWND window = scanAndOpen("танк");
  const std::string scanned = windowText(controls.folderEdit);
  EXPECT_EQ(drop(pointOf(DropPoint::LogMemo), {L"tree\\other"}),
            static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(windowText(controls.folderEdit), scanned);
  closeInformationWindow(window);
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
