// Drives grimlode.exe through one scan and times it, from the click on "Заполнить спмсок" to the
// last report line in the log; then times an edit control like the log memo (same styles, size
// and font, in a window of this program) showing the same final text in one step. A cross-process
// WM_SETTEXT would not do: under Wine it returns long before the text is laid out.
//   bench_gui_scan.exe GRIMLODE_EXE FOLDER full|plain
// Prints "scan_ms=... memo_ms=... lines=..."; exit 3 when the program does not scan (yet).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Controls {
  HWND folderEdit = nullptr, logMemo = nullptr, fillButton = nullptr, fullLogCheck = nullptr;
};

std::wstring textOf(HWND window) {
  const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

BOOL CALLBACK collect(HWND child, LPARAM param) {
  auto& controls = *reinterpret_cast<Controls*>(param);
  wchar_t className[64] = {};
  GetClassNameW(child, className, 64);
  const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
  const std::wstring text = textOf(child);
  if (_wcsicmp(className, L"Edit") == 0)
    (style & ES_MULTILINE ? controls.logMemo : controls.folderEdit) = child;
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

// The log memo's twin: a multi-line edit of 430 x 240 with the same styles and font, no limit.
double memoShowingMs(const std::wstring& text) {
  HWND frame = CreateWindowExW(0, L"STATIC", L"memo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 105,
                               698, 428, nullptr, nullptr, nullptr, nullptr);
  HWND memo = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL, 235, 100, 430,
      240, frame, nullptr, nullptr, nullptr);
  HFONT font = CreateFontW(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
  SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SendMessageW(memo, EM_SETLIMITTEXT, 0, 0);
  const auto start = std::chrono::steady_clock::now();
  SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  const auto end = std::chrono::steady_clock::now();
  DestroyWindow(frame);
  DeleteObject(font);
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_gui_scan GRIMLODE_EXE FOLDER full|plain\n");
    return 2;
  }
  const bool fullLog = std::wstring(argv[3]) == L"full";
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
    // The scan runs inside the click's handling, so the sent click returns when it is done.
    const auto clicked = std::chrono::steady_clock::now();
    SendMessageW(controls.fillButton, BM_CLICK, 0, 0);
    std::wstring log;
    while (millisecondsSince(clicked) < 600000) {
      log = textOf(controls.logMemo);
      if (log.find(L"Неопределено") != std::wstring::npos) break;
      if (log.empty() && millisecondsSince(clicked) > 5000) break;  // nothing happens
      Sleep(1);
    }
    const double scanMs = millisecondsSince(clicked);
    if (log.find(L"Неопределено") == std::wstring::npos) {
      std::fprintf(stderr, "the program wrote no report: scan not available\n");
      status = 3;
    } else {
      const double memoMs = memoShowingMs(log);
      std::size_t lines = 0;
      for (const wchar_t c : log) lines += c == L'\n';
      std::printf("scan_ms=%.1f memo_ms=%.1f lines=%zu\n", scanMs, memoMs, lines);
    }
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}
