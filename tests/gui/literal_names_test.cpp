// Names that Windows reads otherwise unless it is asked to take them literally, in the window:
// files named like devices ("nul.ogf", "com1.ogf"), a name with a trailing blank and paths past
// 300 characters are listed, counted, described, dumped and handed to the hex editor as their
// names and bytes say, and the program ends as usual. And a file whose string runs for 64 MiB
// costs the full log and the information window little memory.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "driver/expected_dump.h"
#include "driver/information_window_fixture.h"
#include "driver/program_copy.h"
#include "driver/scoped_variable.h"
#include "driver/test_paths.h"
#include "tests/support/literal_files.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {
namespace {

using grimlode::testing::OgfBuilder;

// "Модель" in Windows-1251, as a model file carries it.
const std::string kCyrillicString = "\xCC\xEE\xE4\xE5\xEB\xFC";

std::string rowOf(const std::string& path) {
  const std::string name = path.substr(path.find_last_of('\\') + 1);
  return name.substr(0, name.find_last_of('.'));
}

struct TreeFile {
  std::wstring path;  // relative to the work folder
  std::string bytes;
  std::string description;
};

class LiteralNamesTest : public InformationWindowFixture {
 protected:
  // The work folder's own removal would take "nul.ogf" for the device.
  void TearDown() override { grimlode::testing::removeTreeLiterally(folder / L"tree"); }

  void write(const std::wstring& relative, const std::string& bytes, const char* typeName,
             const std::vector<std::string>& strings) {
    grimlode::testing::writeFileLiterally(folder / relative, bytes);
    files_[pathOf(relative)] = {relative, bytes, describedAs(pathOf(relative), typeName, strings)};
  }
  const TreeFile& fileAt(const std::string& path) const { return files_.at(path); }
  // The OGF files under tree in the order the system lists them, as the program's paths.
  std::vector<std::string> listingOrder() const {
    const std::wstring longForm = L"\\\\?\\";
    std::vector<std::wstring> listed;
    listOgfFiles(longForm + (folder / L"tree\\").wstring(), listed);
    std::vector<std::string> paths;
    for (const std::wstring& path : listed) paths.push_back(toUtf8(path.substr(longForm.size())));
    return paths;
  }
  size_t peakMemory() const {
    PROCESS_MEMORY_COUNTERS memory{};
    if (!GetProcessMemoryInfo(program->process(), &memory, sizeof memory)) {
      throw DriverError("cannot read the program's memory figures");
    }
    return memory.PeakWorkingSetSize;
  }

  std::map<std::string, TreeFile> files_;
};

TEST_F(LiteralNamesTest, DeviceNamesATrailingBlankAndLongPathsAreFilesLikeAnyOther) {
  const std::string model = OgfBuilder::model("mesh", kCyrillicString).str();
  for (const wchar_t* name : {L"nul", L"con", L"aux", L"prn", L"com1", L"lpt1"}) {
    write(L"tree\\names\\" + std::wstring(name) + L".ogf", model, "МОДЕЛЬ", {"mesh", "Модель"});
  }
  write(L"tree\\names\\plain.ogf", OgfBuilder::container({"x", "y"}).str(), " КОНТЕЙНЕР ",
        {"x", "y"});
  write(L"tree\\names\\trail .ogf", OgfBuilder().typeCode(6).padTo(32).str(), "ОСВЕЩЕНИЕ", {});
  grimlode::testing::writeFileLiterally(folder / L"tree\\names\\notes.txt", model);
  std::wstring deep = L"tree\\deep";
  for (int level = 1; level <= 6; ++level) {
    deep += L"\\" + std::to_wstring(level) + std::wstring(60, L'f');
    if (level == 3)
      write(deep + L"\\middle.ogf", OgfBuilder::model("mid", "dle").str(), "МОДЕЛЬ",
            {"mid", "dle"});
  }
  write(deep + L"\\bottom.ogf", OgfBuilder::container({"deepest"}).str(), " КОНТЕЙНЕР ",
        {"deepest"});
  const std::string bottom = pathOf(deep + L"\\bottom.ogf");
  ASSERT_GT(bottom.size(), 300u);
  const std::vector<std::string> order = listingOrder();
  ASSERT_EQ(order.size(), 10u);

  // A copy of the program with the editor's stand-in beside it, where the editor is looked for.
  const auto programCopy = copyProgramInto(folder / L"program", true);
  {
    const ScopedVariable programOverride(L"GRIMLODE_EXE", programCopy.wstring());
    startMainWindow();
  }
  setFullLog(true);
  scan(pathOf(L"tree"));
  std::string log = totalLine(10);
  std::vector<std::string> rows;
  for (const std::string& path : order) {
    log += fileAt(path).description + "\r\n";
    rows.push_back(rowOf(path));
  }
  EXPECT_EQ(logText(), log + reportLines(7, 2, 1, 0));
  ASSERT_EQ(listBoxRows(controls.fileListBox), rows);

  const std::string com1 = pathOf(L"tree\\names\\com1.ogf");
  for (const std::string& path : {com1, bottom, pathOf(L"tree\\names\\trail .ogf")}) {
    const int row = static_cast<int>(std::find(order.begin(), order.end(), path) - order.begin());
    selectRow(controls.fileListBox, row);
    EXPECT_EQ(waitForStatus(path), path);
    const HWND window = openRow(rowOf(path));
    const InformationWindowControls info = findInformationWindowControls(window);
    EXPECT_EQ(windowText(info.descriptionMemo), fileAt(path).description + "\r\n") << path;
    EXPECT_EQ(windowText(info.hexMemo), expectedHexMemo(fileAt(path).bytes)) << path;
    if (path == com1) {
      postClick(info.hexEditButton);
      std::string record;
      pollUntil(milliseconds{10000}, [&] {
        record = folder.readFile(L"program\\hexed-commands.txt").value_or("");
        return !record.empty() && record.back() == '\n';
      });
      EXPECT_EQ(record, "hexed.exe \"" + com1 + "\"\n");
    }
    closeInformationWindow(window);
  }
  EXPECT_EQ(closeProgram(), 0u);
}

// The full log and the information window describe the file as they would with the whole
// string in memory: its line cut after 4096 characters with "…". Neither holds the string: the
// program's peak memory grows by far less than the string's size over that of a plain scan.
TEST_F(LiteralNamesTest, AStringOfSixtyFourMebibytesCostsTheFullLogAndTheWindowLittleMemory) {
  constexpr size_t kLength = size_t{64} << 20;
  constexpr size_t kBound = size_t{64} << 20;
  std::string bytes = OgfBuilder::container({"first"}).entryCount(3).str();
  const size_t start = bytes.size();
  bytes.resize(start + kLength, 'a');
  for (size_t i = 0; i < kLength; i += 10) bytes[start + i] = static_cast<char>('b' + i % 7);
  const std::string shownLine = "<" + bytes.substr(start, 4095) + "…";
  bytes += std::string("\0after\0", 7);
  const std::string path = pathOf(L"tree\\big\\long.ogf");
  grimlode::testing::writeFileLiterally(folder / L"tree\\big\\long.ogf", bytes);
  const std::string head = bytes.substr(0, 513);
  bytes = std::string();
  const std::string description =
      describedAs(path, " КОНТЕЙНЕР ", {"first"}) + shownLine + "\r\n<after>\r\n";

  startMainWindow();
  scan(pathOf(L"tree"));
  ASSERT_EQ(logText(), totalLine(1) + reportLines(0, 1, 0, 0));
  const size_t plainPeak = peakMemory();

  setFullLog(true);
  scan(pathOf(L"tree"));
  const std::string log = logText();
  EXPECT_TRUE(log == totalLine(1) + description + "\r\n" + reportLines(0, 1, 0, 0))
      << "the log starts with: " << log.substr(0, 300);
  const size_t fullLogPeak = peakMemory();

  const HWND window = openRow("long");
  const InformationWindowControls info = findInformationWindowControls(window);
  EXPECT_TRUE(windowText(info.descriptionMemo) == description + "\r\n");
  EXPECT_EQ(windowText(info.hexMemo), expectedHexMemo(head));
  const size_t windowPeak = peakMemory();
  closeInformationWindow(window);

  std::printf("peak memory: plain scan %zu, full log %zu, information window %zu\n", plainPeak,
              fullLogPeak, windowPeak);
  RecordProperty("peak_plain_scan", std::to_string(plainPeak));
  RecordProperty("peak_full_log", std::to_string(fullLogPeak));
  RecordProperty("peak_information_window", std::to_string(windowPeak));
  EXPECT_LT(fullLogPeak - plainPeak, kBound);
  EXPECT_LT(windowPeak - plainPeak, kBound);
  EXPECT_EQ(closeProgram(), 0u);
}

}  // namespace
}  // namespace grimlode::gui_test
