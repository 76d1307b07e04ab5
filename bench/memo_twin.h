// The log memo's twin for the benchmarks: a multi-line edit of 430 x 240 with the log memo's
// styles and font and no text limit, in a window of the benchmark's own (its place in the main
// window, 20, 105, 698 x 428).
#pragma once

#include <windows.h>

struct MemoTwin {
  HWND frame = nullptr;
  HWND memo = nullptr;
  HFONT font = nullptr;

  explicit MemoTwin(const wchar_t* editClass = L"EDIT") {
    frame = CreateWindowExW(0, L"STATIC", L"memo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 105, 698,
                            428, nullptr, nullptr, nullptr, nullptr);
    memo = CreateWindowExW(
        WS_EX_CLIENTEDGE, editClass, L"",
        WS_CHILD | WS_VISIBLE | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL, 235, 100,
        430, 240, frame, nullptr, nullptr, nullptr);
    font = CreateFontW(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    SendMessageW(memo, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  MemoTwin(const MemoTwin&) = delete;
  MemoTwin& operator=(const MemoTwin&) = delete;
  ~MemoTwin() {
    DestroyWindow(frame);
    DeleteObject(font);
  }
};
