// Drives grimlode.exe through one scan and times it, from the click on "Заполнить спмсок" to the
// last report line in the log, and how well the main window answers meanwhile: every 50 ms it
// sends the window a message that does nothing (WM_NULL) and times the answer. A window thread
// that is busy answers only when it next takes a message, so the longest answer is the longest
// time the window did not react to the user.
//   bench_gui_scan.exe GRIMLODE_EXE FOLDER full|plain [--memo-twin|--search]
// With --memo-twin it then times an edit control like the one the log once was (same styles,
// size and font, in a window of this program) showing the same final text in one step. A
// cross-process WM_SETTEXT would not do: under Wine it returns long before the text is laid out.
// Prints "scan_ms=... longest_answer_ms=... answers=... slow_100ms=... slow_250ms=...
// longest_at_chars=... lines=... chars=... peak_mib=... largest_mib=... [memo_ms=...]": the scan
// ends at the look that first saw the log's final length; slow_* count the answers that took
// that long or longer; peak_mib is the program's peak working set as last seen before its log
// was copied (Wine gives no figures of a process that has ended), largest_mib the largest
// working set seen at a look; with --search also "search_down_ms=... paint_down_ms=...
// search_up_ms=... paint_up_ms=...". Exit 3 when the program does not scan (yet).
// With --search it then times searches of the program's Find dialog in the whole log (see
// timeSearches).
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "memo_twin.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Controls {
  HWND folderEdit = nullptr, logMemo = nullptr, fillButton = nullptr, fullLogCheck = nullptr;
};

std::wstring textOf(HWND window) {
  const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                   reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
  return text;
}

BOOL CALLBACK collect(HWND child, LPARAM param) {
  auto& controls = *reinterpret_cast<Controls*>(param);
  wchar_t className[64] = {};
  GetClassNameW(child, className, 64);
  const std::wstring text = textOf(child);
  if (_wcsicmp(className, L"GrimlodeLogView") == 0)
    controls.logMemo = child;
  else if (_wcsicmp(className, L"Edit") == 0)
    controls.folderEdit = child;
  else if (text == L"Заполнить спмсок")
    controls.fillButton = child;
  else if (text == L"Полный лог")
    controls.fullLogCheck = child;
  return TRUE;
}

struct FindMain {
  DWORD processId;
  HWND found = nullptr;
};

BOOL CALLBACK findMain(HWND window, LPARAM param) {
  auto& find = *reinterpret_cast<FindMain*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == find.processId && IsWindowVisible(window) &&
      textOf(window).rfind(L"Grimlode", 0) == 0) {
    find.found = window;
    return FALSE;
  }
  return TRUE;
}

// The log ends with the last report line, "Неопределено N " and its line end.
bool endsWithReport(const std::wstring& log) {
  const std::wstring head = L"\r\nНеопределено ";
  const std::size_t start = log.rfind(head);
  if (start == std::wstring::npos) return false;
  const std::wstring count = log.substr(start + head.size());
  return count.size() >= 4 && count.compare(count.size() - 3, 3, L" \r\n") == 0 &&
         count.find_first_not_of(L"0123456789") == count.size() - 3;
}

// The time the log memo's twin takes to take the whole text in one step.
double memoShowingMs(const std::wstring& text) {
  const MemoTwin twin;
  SendMessageW(twin.memo, EM_SETLIMITTEXT, 0, 0);
  const auto start = Clock::now();
  SendMessageW(twin.memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Whether the log's caret stands at `length`, its end, with nothing selected; the answer is
// timed through `answered`.
template <typename Answered>
bool caretAtEnd(HWND logMemo, LRESULT length, const Answered& answered) {
  DWORD start = 0, end = 0;
  const auto asked = Clock::now();
  SendMessageW(logMemo, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  answered(millisecondsSince(asked));
  return start == end && end == static_cast<DWORD>(length);
}

// The program's Find dialog: a #32770 of its process with the dialog's edit (id 0x480).
struct FindDialog {
  DWORD processId;
  HWND found = nullptr;
};

BOOL CALLBACK findFindDialog(HWND window, LPARAM param) {
  auto& find = *reinterpret_cast<FindDialog*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (owner == find.processId && IsWindowVisible(window) && std::wstring(className) == L"#32770" &&
      GetDlgItem(window, 0x480) != nullptr) {
    find.found = window;
    return FALSE;
  }
  return TRUE;
}

// One "Find Next" of `what`, sent, so that it returns once the program has searched, selected
// the match and scrolled to it; then the time the log takes to paint what the scroll uncovered
// (a sent WM_PAINT). Prints both as `name`_ms and paint_`name`_ms; false when nothing was
// selected.
bool timeFindNext(HWND dialog, HWND logMemo, const wchar_t* what, const char* name) {
  SendMessageW(GetDlgItem(dialog, 0x480), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(what));
  DWORD before = 0;
  SendMessageW(logMemo, EM_GETSEL, reinterpret_cast<WPARAM>(&before), 0);
  DWORD_PTR ignored = 0;
  const auto clicked = Clock::now();
  SendMessageTimeoutW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0, SMTO_NORMAL, 600000, &ignored);
  const double searchMs = millisecondsSince(clicked);
  const auto painted = Clock::now();
  SendMessageTimeoutW(logMemo, WM_PAINT, 0, 0, SMTO_NORMAL, 600000, &ignored);
  const double paintMs = millisecondsSince(painted);
  DWORD start = 0, end = 0;
  SendMessageW(logMemo, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  std::printf(" search_%s_ms=%.1f paint_%s_ms=%.1f", name, searchMs, name, paintMs);
  return end - start == std::wcslen(what) && start != before;
}

// The worst cases of a search in the whole log: down from the start to the last report line,
// and up from the end to the total line; the text is looked at in full either way. F3 with no
// search yet opens the dialog.
bool timeSearches(DWORD processId, HWND logMemo, std::size_t logLength) {
  SendMessageW(logMemo, EM_SETSEL, 0, 0);
  PostMessageW(logMemo, WM_KEYDOWN, VK_F3, 0x003D0001);
  FindDialog find{processId};
  for (int i = 0; i < 200 && !find.found; ++i) {
    Sleep(50);
    EnumWindows(findFindDialog, reinterpret_cast<LPARAM>(&find));
  }
  if (!find.found) {
    std::fprintf(stderr, "the program opens no Find dialog\n");
    return false;
  }
  bool found = timeFindNext(find.found, logMemo, L"Неопределено", "down");
  SendMessageW(logMemo, EM_SETSEL, logLength, static_cast<LPARAM>(logLength));
  SendMessageW(GetDlgItem(find.found, 0x420 /* up */), BM_CLICK, 0, 0);
  found = timeFindNext(find.found, logMemo, L"Всего", "up") && found;
  return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr,
                 "usage: bench_gui_scan GRIMLODE_EXE FOLDER full|plain [--memo-twin|--search]\n");
    return 2;
  }
  const bool fullLog = std::wstring(argv[3]) == L"full";
  const bool memoTwin = argc == 5 && std::wstring(argv[4]) == L"--memo-twin";
  const bool search = argc == 5 && std::wstring(argv[4]) == L"--search";
  std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start the program\n");
    return 1;
  }
  FindMain find{process.dwProcessId};
  for (int i = 0; i < 300 && !find.found; ++i) {
    Sleep(50);
    EnumWindows(findMain, reinterpret_cast<LPARAM>(&find));
  }
  Controls controls;
  if (find.found) EnumChildWindows(find.found, collect, reinterpret_cast<LPARAM>(&controls));
  int status = 0;
  if (!controls.folderEdit || !controls.logMemo || !controls.fillButton || !controls.fullLogCheck) {
    std::fprintf(stderr, "main window or its controls not found\n");
    status = 1;
  } else {
    SendMessageW(controls.folderEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));
    SendMessageW(controls.fullLogCheck, BM_SETCHECK, fullLog ? BST_CHECKED : BST_UNCHECKED, 0);
    // Posted: a program that scans inside the click's handling would hold a sent click.
    const auto clicked = Clock::now();
    PostMessageW(controls.fillButton, BM_CLICK, 0, 0);
    double longestAnswer = 0;
    // Answers of 100 ms or more and of 250 ms or more, and the log's length (characters) at
    // the look before the longest: where in the log the window stops answering.
    int slow100 = 0, slow250 = 0;
    LRESULT longestAt = 0;
    int answers = 0;
    LRESULT lastLength = -1;
    int stillLooks = 0;
    std::wstring log;
    bool ended = false;
    // The peak working set as seen before the log is copied (a copy across processes makes
    // the program hold the text once more, for the copy), and the largest working set seen.
    std::size_t peakBytes = 0, largestBytes = 0;
    // The scan's end: the look at which the log reached its final length.
    auto lastChange = clicked;
    const auto answered = [&](double ms) {
      slow100 += ms >= 100 ? 1 : 0;
      slow250 += ms >= 250 ? 1 : 0;
      if (ms > longestAnswer) longestAt = std::max<LRESULT>(lastLength, 0);
      longestAnswer = std::max(longestAnswer, ms);
    };
    while (!ended && millisecondsSince(clicked) < 900000) {
      const auto sent = Clock::now();
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(find.found, WM_NULL, 0, 0, SMTO_NORMAL, 900000, &ignored);
      answered(millisecondsSince(sent));
      ++answers;
      // The whole log (up to 271 MB) is copied only once its length has held still for three
      // looks and the caret stands at its end, where the program puts it when the scan ends: a
      // copy makes the program hold the text once more, so one made while the scan still ran
      // would stand in its peak (it did, up to 24 MiB at 100,000 files, when the log stood
      // still for three looks on a busy machine). The length and the caret are asked of the
      // window thread too: their answers count like the other.
      const auto asked = Clock::now();
      const LRESULT length = SendMessageW(controls.logMemo, WM_GETTEXTLENGTH, 0, 0);
      answered(millisecondsSince(asked));
      if (length != lastLength) lastChange = asked;
      stillLooks = length == lastLength ? stillLooks + 1 : 0;
      lastLength = length;
      PROCESS_MEMORY_COUNTERS memory{};
      memory.cb = sizeof memory;
      if (GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
        peakBytes = std::max<std::size_t>(peakBytes, memory.PeakWorkingSetSize);
        largestBytes = std::max<std::size_t>(largestBytes, memory.WorkingSetSize);
      }
      if (stillLooks >= 3 && length > 0 && caretAtEnd(controls.logMemo, length, answered)) {
        log = textOf(controls.logMemo);
        ended = endsWithReport(log);
        stillLooks = 0;
      }
      if (!ended) {
        const double next = 50.0 - millisecondsSince(sent);
        if (next > 0) Sleep(static_cast<DWORD>(next));
      }
    }
    const double scanMs = std::chrono::duration<double, std::milli>(lastChange - clicked).count();
    if (!ended) {
      std::fprintf(stderr, "the program wrote no report: scan not available\n");
      status = 3;
    } else {
      std::size_t lines = 0;
      for (const wchar_t c : log) lines += c == L'\n';
      const auto mib = [](std::size_t bytes) { return static_cast<double>(bytes) / 1048576.0; };
      std::printf(
          "scan_ms=%.1f longest_answer_ms=%.1f answers=%d slow_100ms=%d slow_250ms=%d "
          "longest_at_chars=%lld lines=%zu chars=%zu peak_mib=%.1f largest_mib=%.1f",
          scanMs, longestAnswer, answers, slow100, slow250, static_cast<long long>(longestAt),
          lines, log.size(), mib(peakBytes), mib(largestBytes));
      if (memoTwin) std::printf(" memo_ms=%.1f", memoShowingMs(log));
      if (search && !timeSearches(process.dwProcessId, controls.logMemo, log.size())) {
        std::fprintf(stderr, "a search selected nothing\n");
        status = 1;
      }
      std::printf("\n");
    }
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}
