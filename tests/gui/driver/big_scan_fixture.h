// Base of the tests that act while a scan runs: a tree whose full log takes the window seconds to
// show, the log it must end with, the status bar's progress texts, and files removed after the
// walk listed them, which open a notice box in the run.
#pragma once

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "information_window_fixture.h"
#include "tests/support/ogf_builder.h"

namespace grimlode::gui_test {

// Under Wine each file costs the scan's worker a few hundred microseconds of file calls, and
// each line of the full log a little of the worker's and the window's time; the worker waits
// while a few thousand lines are not yet shown. Each file is a container of many short entries,
// so the full log has over a million lines, and the run lasts seconds: long enough to act on it
// while it runs, a second after the click and a timer tick later, short enough for a test.
inline constexpr int kBigTreeFiles = 10000;
inline constexpr int kBigTreeFolders = 25;
inline constexpr int kBigTreeEntries = 100;
inline constexpr size_t kBigTreeEntryLength = 40;
// Writing the tree, then the longest scan, stay well below CTest's 90 s.
inline constexpr milliseconds kBigScanWait{45000};

inline const std::regex kWalkProgress(
    R"(Поиск файлов OGF: найдено (\d+), просмотрено папок (\d+)   \(Esc - остановить\))");
inline const std::regex kRunProgress(R"(Подсчёт типов: (\d+) из (\d+)   \(Esc - остановить\))");

inline std::string stoppedLine(int handled, int listed) {
  return "Сканирование остановлено (Esc): обработано " + std::to_string(handled) + " из " +
         std::to_string(listed) + " файлов\r\n";
}

class BigScanFixture : public InformationWindowFixture {
 protected:
  // tree\d0 ... tree\d24, kBigTreeFiles containers in all; `paths_` in the order the scan lists
  // them.
  void SetUp() override {
    for (int d = 0; d < kBigTreeFolders; ++d) folder.makeFolder(L"tree\\d" + std::to_wstring(d));
    for (int i = 0; i < kBigTreeFiles; ++i) {
      folder.writeFile(
          L"tree\\d" + std::to_wstring(i % kBigTreeFolders) + L"\\f" + std::to_wstring(i) + L".ogf",
          grimlode::testing::OgfBuilder::container(entries(std::to_string(i))).str());
    }
    std::vector<std::wstring> listed;
    listOgfFiles((folder / L"tree\\").wstring(), listed);
    for (const std::wstring& path : listed) paths_.push_back(toUtf8(path));
    ASSERT_EQ(paths_.size(), static_cast<size_t>(kBigTreeFiles));
  }

  // f<i>.ogf is a container of these entries.
  static std::vector<std::string> entries(const std::string& number) {
    std::vector<std::string> all;
    for (int e = 0; e < kBigTreeEntries; ++e) {
      std::string entry = "f" + number + "_e" + std::to_string(e) + "_";
      entry.resize(kBigTreeEntryLength, 'x');
      all.push_back(entry);
    }
    return all;
  }
  // The container's entries from its file name.
  static std::string described(const std::string& path, bool missing = false) {
    if (missing) return describedAs(path, "нет данных о типе") + "\r\n";
    const size_t name = path.find_last_of('\\') + 2;
    const std::string number = path.substr(name, path.size() - name - 4);
    return describedAs(path, " КОНТЕЙНЕР ", entries(number)) + "\r\n";
  }
  // The report of `counted` containers and `undefined` files.
  static std::string report(int counted, int undefined = 0) {
    return reportLines(0, counted, 0, undefined);
  }
  // The full log of the files from `first` to before `end` in list order; those from
  // `missingFrom` on are missing.
  std::string descriptions(size_t end, size_t missingFrom = kBigTreeFiles, size_t first = 0) const {
    std::string log;
    for (size_t i = first; i < end; ++i) log += described(paths_[i], i >= missingFrom);
    return log;
  }

  // The status bar exists only once a path has shown: a scan of a small folder, a selected row,
  // and its path in the bar. Scans after it show their progress there.
  void showAPathFirst() {
    folder.makeFolder(L"small");
    folder.writeFile(L"small\\one.ogf", grimlode::testing::OgfBuilder::model("a", "b").str());
    scan(pathOf(L"small"));
    selectRow(controls.fileListBox, 0);
    const std::string path = pathOf(L"small\\one.ogf");
    ASSERT_EQ(waitForStatus(path), path);
  }

  // Starts a scan of the tree and returns once the status bar shows the statistics run at
  // `handled` files or more (and not at its end). The bar must exist (showAPathFirst).
  void startAndWaitForRun(int handled) {
    typeText(controls.folderEdit, pathOf(L"tree"));
    click(controls.fillButton);
    waitForRun(handled);
  }
  void waitForRun(int handled) const {
    // What the bar showed, in order, for the message of a wait that runs out.
    std::string seen;
    try {
      waitFor("the statistics run to reach file " + std::to_string(handled), kBigScanWait, [&] {
        std::smatch match;
        const std::string status = statusText();
        if (seen.size() < 2000 && seen.find("\"" + status + "\"") == std::string::npos)
          seen += " \"" + status + "\"";
        return std::regex_match(status, match, kRunProgress) && std::stoi(match[1]) >= handled;
      });
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string(e.what()) + "; the status bar showed" + seen);
    }
  }
  std::string statusText() const {
    const HWND bar = findStatusBar(mainWindow);
    return bar != nullptr ? windowText(bar) : std::string();
  }
  // Esc typed on the keyboard once `window` (a top-level window of the program: the main window
  // unless told) is in the foreground: the key goes where its focus is.
  static void pressEscape(HWND window) { pressKey(window, VK_ESCAPE); }
  void pressEscape() const { pressEscape(mainWindow); }

  // Starts a scan of the tree with the full log and removes `count` files from list position
  // `first` on once the walk has listed them, long before the run comes to them: it reads the
  // files in list order and waits while the window has yet to show the log of a few dozen, and
  // the window takes seconds to show the log of a few hundred. Each missing file opens a notice
  // box.
  void startWithFilesMissing(int first, int count) {
    setFullLog(true);
    typeText(controls.folderEdit, pathOf(L"tree"));
    click(controls.fillButton);
    waitFor("the walk to list every file", kBigScanWait,
            [&] { return listBoxCount(controls.fileListBox) == kBigTreeFiles; });
    for (int i = first; i < first + count; ++i) {
      ASSERT_TRUE(DeleteFileW(toWide(paths_[static_cast<size_t>(i)]).c_str()));
    }
  }
  void startWithTheLastFilesMissing(int count) {
    startWithFilesMissing(kBigTreeFiles - count, count);
  }
  // The full log of the first `end` files in list order, the file at `missing` missing.
  std::string descriptionsWithOneMissing(size_t end, size_t missing) const {
    return descriptions(missing) + described(paths_[missing], true) +
           descriptions(end, kBigTreeFiles, missing + 1);
  }
  // The number of files a stopped run handled, from its stopped line; -1 when there is none.
  static int handledBeforeTheStop(const std::string& log) {
    std::smatch match;
    if (!std::regex_search(log, match, std::regex(R"(обработано (\d+) из \d+ файлов)"))) return -1;
    return std::stoi(match[1]);
  }
  HWND waitForNotice() const {
    HWND box = nullptr;
    waitFor("a notice box", kBigScanWait, [&] { return (box = program->findDialog()) != nullptr; });
    EXPECT_EQ(windowText(box), "File stream Error");
    EXPECT_EQ(messageBoxText(box), "File name not found!");
    return box;
  }

  std::vector<std::string> paths_;
};

}  // namespace grimlode::gui_test
