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

// The .ogf files under `folder` (a path ending in a backslash) in the order the system lists
// them, depth first, dot names left out: the order the found-files list must have.
inline void listOgfFiles(const std::wstring& folder, std::vector<std::wstring>& found) {
  WIN32_FIND_DATAW entry{};
  HANDLE listing = FindFirstFileW((folder + L"*.*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    if (name.empty() || name[0] == L'.') continue;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      listOgfFiles(folder + name + L"\\", found);
    } else if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".ogf") == 0) {
      found.push_back(folder + name);
    }
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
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
    // The whole text is read only once its length has held still between two looks: copying a
    // long log while it grows would slow the program down.
    LRESULT lastLength = -1;
    waitFor("the scan's report lines in the log", timeout, [&] {
      const LRESULT length = sendMessage(controls.logMemo, WM_GETTEXTLENGTH, 0, 0);
      const bool settled = length == lastLength;
      lastLength = length;
      return settled && logEndsWithReport();
    });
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
