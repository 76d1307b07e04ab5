// The log a scan writes for a tree with files of every kind, with and without "Полный лог", and
// how it behaves over repeated scans.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/scan_fixture.h"
#include "driver/screenshot.h"
#include "driver/test_paths.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

// "Модель" in Windows-1251, as a model file carries it.
const std::string kCyrillicString = "\xCC\xEE\xE4\xE5\xEB\xFC";

struct TreeFile {
  const wchar_t* path;  // relative to the work folder
  std::string bytes;
  const char* typeName;
  std::vector<std::string> strings;  // the string lines of its description, as UTF-8
};

// Files of every category, short files, an upper-case and a mixed-case extension, a "%1" in a
// name, nested folders; and files the scan must pass over.
std::vector<TreeFile> mixedTree() {
  return {
      {L"tree\\a_model.ogf",
       OgfBuilder::model("body_mesh", kCyrillicString).str(),
       "МОДЕЛЬ",
       {"body_mesh", "Модель"}},
      {L"tree\\LAMP.OGF", OgfBuilder().typeCode(6).padTo(40).str(), "ОСВЕЩЕНИЕ", {}},
      {L"tree\\sub\\m17.Ogf",
       OgfBuilder().typeCode(17).stringsAt(48, {"skeleton", "anim"}).str(),
       "МОДЕЛЬ",
       {"skeleton", "anim"}},
      {L"tree\\sub\\deeper\\box.ogf",
       OgfBuilder::container({"e1", "e2", "e3"}).str(),
       " КОНТЕЙНЕР ",
       {"e1", "e2", "e3"}},
      // 14 bytes ending in 05 00: a container whose entry count lies past the end.
      {L"tree\\sub\\deeper\\short_box.ogf",
       OgfBuilder().typeCode(5).truncate(14).str(),
       " КОНТЕЙНЕР ",
       {}},
      {L"tree\\other\\odd.ogf", OgfBuilder().typeCode(7).padTo(64).str(), "нет данных о типе", {}},
      {L"tree\\other\\tiny.ogf", std::string("OGF", 3), "нет данных о типе", {}},
      // Three entries announced, the file ends after the first.
      {L"tree\\other\\pct%1 name.ogf",
       OgfBuilder::container({"only"}).entryCount(3).str(),
       " КОНТЕЙНЕР ",
       {"only", "", ""}},
  };
}

constexpr int kModels = 2, kContainers = 3, kLighting = 1, kUndefined = 2;

const wchar_t* const kPassedOver[] = {L"tree\\notes.txt", L"tree\\.hidden.ogf",
                                      L"tree\\.dot folder\\x.ogf", L"tree\\sub\\near.ogfx"};

std::string rowOf(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('\\') + 1);
  return name.substr(0, name.find_last_of('.'));
}

class ScanLogTest : public ScanFixture {
 protected:
  void SetUp() override {
    for (const TreeFile& file : mixedTree()) {
      folder.makeFolder(std::filesystem::path(file.path).parent_path().wstring());
      folder.writeFile(file.path, file.bytes);
      descriptions_[pathOf(file.path)] =
          describedAs(pathOf(file.path), file.typeName, file.strings);
    }
    for (const wchar_t* path : kPassedOver) {
      folder.makeFolder(std::filesystem::path(path).parent_path().wstring());
      folder.writeFile(path, OgfBuilder::model("x", "y").str());
    }
    std::vector<std::wstring> listed;
    listOgfFiles((folder / L"tree\\").wstring(), listed);
    for (const std::wstring& path : listed) listingOrder_.push_back(toUtf8(path));
  }

  std::string shortLog() const {
    return totalLine(8) + reportLines(kModels, kContainers, kLighting, kUndefined);
  }
  // Each description followed by the log's own line end, in the order of the listing.
  std::string fullLog() const {
    std::string log = totalLine(8);
    for (const std::string& path : listingOrder_) log += descriptions_.at(path) + "\r\n";
    return log + reportLines(kModels, kContainers, kLighting, kUndefined);
  }

  std::map<std::string, std::string> descriptions_;
  std::vector<std::string> listingOrder_;
};

TEST_F(ScanLogTest, WithoutFullLogTheLogIsTheTotalAndTheFourReportLines) {
  ASSERT_EQ(listingOrder_.size(), 8u);
  startMainWindow();
  scan(pathOf(L"tree"));
  EXPECT_EQ(logText(), shortLog());
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(ScanLogTest, FullLogPutsEachDescriptionInListOrderBetweenTotalAndReport) {
  ASSERT_EQ(listingOrder_.size(), 8u);
  startMainWindow();
  setFullLog(true);
  scan(pathOf(L"tree"));
  EXPECT_EQ(logText(), fullLog());

  // The rows follow the found-files list (whose paths the descriptions show) one for one.
  std::vector<std::string> expectedRows;
  for (const std::string& path : listingOrder_) expectedRows.push_back(rowOf(path));
  EXPECT_EQ(listBoxRows(controls.fileListBox), expectedRows);
  for (const int row : {7, 0, 3}) {
    selectRow(controls.fileListBox, row);
    EXPECT_EQ(waitForStatus(listingOrder_[row]), listingOrder_[row]) << "row " << row;
  }
  saveShownScreen(mainWindow, artefactFolder() / L"main-window-full-log.bmp");
  EXPECT_EQ(closeProgram(), 0u);
}

// A full log is longer than the memo: after the scan it shows its end, the report lines.
TEST_F(ScanLogTest, AfterTheScanTheLogShowsItsLastLines) {
  startMainWindow();
  setFullLog(true);
  scan(pathOf(L"tree"));
  ASSERT_EQ(logText(), fullLog());
  const MemoView view = memoView(controls.logMemo);
  ASSERT_GT(view.lineCount, view.visibleLines) << "the log must not fit in the memo";
  // The text ends with a line end: the last line is the empty one after the report.
  EXPECT_TRUE(view.shows(view.lineCount - 1)) << "first visible line " << view.firstVisible;
  EXPECT_TRUE(view.shows(view.lineCount - 2)) << "the last report line";
  EXPECT_EQ(closeProgram(), 0u);
}

TEST_F(ScanLogTest, RepeatedScansGiveTheSameReportAndTheCheckBoxActsOnTheNextScanOnly) {
  startMainWindow();
  scan(pathOf(L"tree"));
  ASSERT_EQ(logText(), shortLog());
  setFullLog(true);
  EXPECT_EQ(logText(), shortLog()) << "ticking after the run";
  scan(pathOf(L"tree"));
  ASSERT_EQ(logText(), fullLog());
  scan(pathOf(L"tree\\"));
  EXPECT_EQ(logText(), fullLog()) << "second full scan; the trailing backslash changes nothing";
  setFullLog(false);
  EXPECT_EQ(logText(), fullLog()) << "clearing after the run";
  scan(pathOf(L"tree"));
  EXPECT_EQ(logText(), shortLog());
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
