// Base of the tests that scan a folder: typing the folder and clicking "Заполнить спмсок",
// paths inside the work folder, the status bar, and the texts the program writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui_test_fixture.h"
#include "main_window_controls.h"
#include "polling.h"
#include "user_input.h"
#include "wide_text.h"
#include "window_reader.h"

namespace grimlode::gui_test {

// A selected row shows in the status bar at the next tick of a 1000 ms timer.
inline constexpr milliseconds kTickWait{2500};
// A scan of a test's small tree.
inline constexpr milliseconds kScanWait{20000};

// "Всего  найдено  N файлов" and its line end.
inline std::string totalLine(int count) {
  return "Всего  найдено  " + std::to_string(count) + " файлов\r\n";
}

// The four report lines, each with its line end.
inline std::string reportLines(int models, int containers, int lighting, int undefined) {
  return "Обнаруженно " + std::to_string(models) + " моделей\r\n" + "Обнаруженно " +
         std::to_string(containers) + " контейнеров \r\n" + "Обнаруженно " +
         std::to_string(lighting) + " освещение \r\n" + "Неопределено " +
         std::to_string(undefined) + " \r\n";
}

// A file's description: the three lines of the description line, then one "<string>" line per
// string read from the file.
inline std::string describedAs(const std::string& path, const std::string& typeName,
                               const std::vector<std::string>& strings = {}) {
  std::string text = "Файл \r\n[ " + path + " ]  \r\nсодержит " + typeName + "\r\n";
  for (const std::string& s : strings) text += "<" + s + ">\r\n";
  return text;
}

class ScanFixture : public GrimlodeTest {
 protected:
  // Types the folder, clicks "Заполнить спмсок" and waits for the report lines: the scan goes
  // on after the click. An empty folder starts no scan.
  void scan(const std::string& folderText, milliseconds timeout = kScanWait) {
    typeText(controls.folderEdit, folderText);
    click(controls.fillButton);
    if (!folderText.empty()) waitForReport(timeout);
  }
  void waitForReport(milliseconds timeout = kScanWait) const {
    waitFor("the scan's report lines in the log", timeout, [&] { return logEndsWithReport(); });
  }
  // The log ends with the last report line ("Неопределено N " and its line end). No other line
  // of a log looks like it: descriptions end with their type or ">".
  bool logEndsWithReport() const { return endsWithReport(logText()); }
  static bool endsWithReport(const std::string& log) {
    const std::string head = "\r\nНеопределено ";
    const std::size_t start = log.rfind(head);
    if (start == std::string::npos || log.size() < start + head.size() + 4) return false;
    const std::string count = log.substr(start + head.size());
    return count.size() >= 4 && count.compare(count.size() - 3, 3, " \r\n") == 0 &&
           count.find_first_not_of("0123456789") == count.size() - 3;
  }
  // Clicks "Полный лог" when its state differs from `ticked`.
  void setFullLog(bool ticked) {
    const bool now = sendMessage(controls.fullLogCheck, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (now != ticked) click(controls.fullLogCheck);
    if ((sendMessage(controls.fullLogCheck, BM_GETCHECK, 0, 0) == BST_CHECKED) != ticked) {
      throw DriverError("a click does not change \"Полный лог\"");
    }
  }
  std::string pathOf(std::wstring_view relative) const {
    return toUtf8((folder / relative).wstring());
  }
  std::string logText() const { return windowText(controls.logMemo); }
  // The status bar's text once it shows `expected`, or whatever it shows when time is up.
  std::string waitForStatus(const std::string& expected) const {
    std::string shown;
    pollUntil(kTickWait, [&] {
      const HWND bar = findStatusBar(mainWindow);
      shown = bar != nullptr ? windowText(bar) : "(no status bar)";
      return shown == expected;
    });
    return shown;
  }
};

}  // namespace grimlode::gui_test
