// Times ways of putting a long log into an edit control like the log memo (430 x 240, multi-line,
// no scroll bars, wrapping, the program's font), in a window of this program: the whole time, and
// the longest step during which the window thread takes no message.
//   bench_memo_ways.exe LOG_FILE WAY [LINES_PER_STEP]
// LOG_FILE holds the log as UTF-8 (LF or CR LF line ends). WAY is one of:
//   set          one WM_SETTEXT while the memo is shown
//   set-hidden   one WM_SETTEXT while the memo is hidden, then shown
//   append       EM_REPLACESEL at the end, LINES_PER_STEP lines at a time
//   append-noredraw  the same with WM_SETREDRAW off around each step
//   append-top   the same, the view brought back to the first lines before drawing again (as the
//                program keeps the view where the user left it)
//   append-hidden    the same while the memo is hidden, then shown
//   probe        sets all but the last LINES_PER_STEP * 10 lines in one step, then appends ten
//                steps and prints the CPU time of each part of an append at that size
//   probe-top    the same, the view kept at the first lines (drawing off during an append,
//                then back to the top): painting the last lines of a long text is slow
//   probe-top-reserved  the same, the first part given to the edit in a buffer (EM_SETHANDLE)
//                with room for the whole text, so that no append makes the edit grow its buffer
// A way with the prefix "rich-" (rich-set, rich-append, rich-probe-top...) does the same with a
// RichEdit 2.0 control of the same size and styles.
// pieces       not an edit control: the first form of the log's view, ui/log_view.h (the same
//              place, edge and font)
//              that holds the text in blocks with a list of where its lines are, and lays out
//              and paints only the lines it shows; appends LINES_PER_STEP lines at a time, the
//              view at the first lines, then shows the last ones. Its cost follows the lines
//              appended and shown, not the text held. It also prints held_mib, the working set
//              it added.
// A way with the suffix "-wb" gives the edit a word-break procedure that breaks at blanks, as
// the classic default one does, instead of the system's, which under Wine analyses the whole
// text anew after every change of it.
// Prints "way=... total_ms=... longest_step_ms=... steps=... chars=... peak_mib=..." (the peak
// working set of this program).
#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>
#include <richedit.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "memo_twin.h"

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// CPU time of this thread (user and kernel), in milliseconds: on a busy machine it says more
// about the cost of a step than the wall-clock time.
double threadCpuMs() {
  FILETIME created{}, exited{}, kernel{}, user{};
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

std::wstring readLog(const wchar_t* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::string text = bytes.str();
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
    crlf += text[i];
  }
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, crlf.data(), static_cast<int>(crlf.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, crlf.data(), static_cast<int>(crlf.size()), wide.data(), length);
  return wide;
}

// Where the `count` lines that start at `from` end.
std::size_t afterLines(const std::wstring& text, std::size_t from, std::size_t count) {
  for (std::size_t lines = 0; lines < count && from < text.size(); ++lines) {
    const std::size_t end = text.find(L'\n', from);
    from = end == std::wstring::npos ? text.size() : end + 1;
  }
  return from;
}

// Takes the waiting messages, as the window thread would between two steps.
void takeMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Words are runs of non-blanks; a line may break after a blank.
int CALLBACK breakAtBlanks(LPWSTR text, int index, int count, int action) {
  const auto blank = [&](int i) { return text[i] == L' ' || text[i] == L'\t'; };
  switch (action) {
    case WB_LEFT:
      if (index > 0) --index;
      while (index > 0 && blank(index)) --index;
      while (index > 0 && !blank(index - 1)) --index;
      return index;
    case WB_RIGHT:
      while (index < count && !blank(index)) ++index;
      while (index < count && blank(index)) ++index;
      return index;
    case WB_ISDELIMITER:
      return index < count && blank(index) ? TRUE : FALSE;
    default:
      return 0;
  }
}

// The candidate view of the "pieces" way: the text in blocks that never move, a line list of
// 12 bytes a line, and a layout of the lines shown only, wrapped after blanks.
class PiecesView {
 public:
  explicit PiecesView(HWND frame, HFONT font) : font_(font) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &PiecesView::proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"GrimlodePiecesView";
    RegisterClassW(&windowClass);
    window = CreateWindowExW(WS_EX_CLIENTEDGE, L"GrimlodePiecesView", L"", WS_CHILD | WS_VISIBLE,
                             235, 100, 430, 240, frame, nullptr, nullptr, this);
  }
  // Appends text whose lines end with CR LF.
  void append(const wchar_t* text, std::size_t length) {
    std::size_t from = 0;
    while (from < length) {
      const wchar_t* end = std::find(text + from, text + length, L'\n');
      const std::size_t next =
          end == text + length ? length : static_cast<std::size_t>(end - text) + 1;
      std::size_t lineLength = next - from;
      std::size_t shown = lineLength;
      while (shown > 0 && (text[from + shown - 1] == L'\n' || text[from + shown - 1] == L'\r'))
        --shown;
      if (blocks_.empty() || blocks_.back().size() + lineLength > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max<std::size_t>(kBlock, lineLength));
      }
      std::wstring& block = blocks_.back();
      lines_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1),
                        static_cast<std::uint32_t>(block.size()),
                        static_cast<std::uint32_t>(shown)});
      block.append(text + from, lineLength);
      from = next;
    }
  }
  std::size_t lineCount() const { return lines_.size(); }
  void showFirstLines() { first_ = 0; }
  // The view at the last lines: walks back from the end while the lines laid out fill it.
  void showLastLines() {
    const int rows = visibleRows();
    int filled = 0;
    std::size_t line = lines_.size();
    while (line > 0 && filled < rows) filled += static_cast<int>(wrap(--line).size());
    first_ = line;
  }

  HWND window = nullptr;

 private:
  struct Line {
    std::uint32_t block, offset, length;
  };
  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  std::wstring_view text(std::size_t line) const {
    const Line& at = lines_[line];
    return std::wstring_view(blocks_[at.block]).substr(at.offset, at.length);
  }
  int visibleRows() const {
    RECT client{};
    GetClientRect(window, &client);
    return std::max(1, static_cast<int>(client.bottom / rowHeight()));
  }
  int rowHeight() const {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return std::max(1, static_cast<int>(metrics.tmHeight));
  }
  // The rows of a line: where each starts and how long it is, broken after blanks.
  std::vector<std::pair<std::size_t, std::size_t>> wrap(std::size_t line) const {
    const std::wstring_view shown = text(line);
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    RECT client{};
    GetClientRect(window, &client);
    const int width = std::max(1, static_cast<int>(client.right) - 2);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font_);
    std::size_t from = 0;
    do {
      int fit = 0;
      SIZE size{};
      const std::wstring_view rest = shown.substr(from);
      GetTextExtentExPointW(dc, rest.data(), static_cast<int>(rest.size()), width, &fit, nullptr,
                            &size);
      std::size_t take = static_cast<std::size_t>(std::max(fit, 1));
      if (take < rest.size()) {
        std::size_t blank = rest.substr(0, take).find_last_of(L" \t");
        if (blank != std::wstring_view::npos && blank > 0) take = blank + 1;
      } else {
        take = rest.size();
      }
      rows.emplace_back(from, take);
      from += take;
    } while (from < shown.size());
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return rows;
  }
  void paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    HGDIOBJ old = SelectObject(dc, font_);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    const int height = rowHeight();
    int y = 0;
    for (std::size_t line = first_; line < lines_.size() && y < client.bottom; ++line) {
      const std::wstring_view shown = text(line);
      for (const auto& [from, length] : wrap(line)) {
        TextOutW(dc, 1, y, shown.data() + from, static_cast<int>(length));
        y += height;
      }
    }
    SelectObject(dc, old);
    EndPaint(window, &paint);
  }
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self =
          static_cast<PiecesView*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->window = window;
    }
    auto* self = reinterpret_cast<PiecesView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_PAINT) {
      self->paint();
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HFONT font_;
  std::vector<std::wstring> blocks_;
  std::vector<Line> lines_;
  std::size_t first_ = 0;
};

// The "pieces" way: appends in steps of linesPerStep lines, each step painted, the view at the
// first lines; then the last lines shown. Prints as the other ways do.
int piecesWay(const std::wstring& text, std::size_t linesPerStep) {
  const auto workingSet = [] {
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    return static_cast<double>(memory.WorkingSetSize) / (1024.0 * 1024.0);
  };
  const double before = workingSet();
  const MemoTwin twin;
  ShowWindow(twin.memo, SW_HIDE);
  PiecesView view(twin.frame, twin.font);
  UpdateWindow(twin.frame);
  takeMessages();
  double longest = 0, longestCpu = 0;
  std::size_t steps = 0;
  const auto start = Clock::now();
  const double startCpu = threadCpuMs();
  const auto step = [&](auto&& action) {
    const auto stepStart = Clock::now();
    const double cpu = threadCpuMs();
    action();
    longest = std::max(longest, msBetween(stepStart, Clock::now()));
    longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
    ++steps;
    takeMessages();
  };
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t to = afterLines(text, from, linesPerStep);
    step([&] {
      view.append(text.data() + from, to - from);
      view.showFirstLines();
      InvalidateRect(view.window, nullptr, TRUE);
      UpdateWindow(view.window);
    });
    from = to;
  }
  step([&] {
    view.showLastLines();
    InvalidateRect(view.window, nullptr, TRUE);
    UpdateWindow(view.window);
  });
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::printf(
      "way=pieces lines_per_step=%zu total_ms=%.1f cpu_ms=%.1f longest_step_ms=%.1f "
      "longest_step_cpu_ms=%.1f steps=%zu chars=%zu lines=%zu peak_mib=%.1f held_mib=%.1f\n",
      linesPerStep, msBetween(start, Clock::now()), threadCpuMs() - startCpu, longest, longestCpu,
      steps, text.size(), view.lineCount(),
      static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0), workingSet() - before);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_memo_ways LOG_FILE WAY [LINES_PER_STEP]\n");
    return 2;
  }
  const std::wstring text = readLog(argv[1]);
  std::wstring way = argv[2];
  const bool ownWordBreak = way.size() > 3 && way.substr(way.size() - 3) == L"-wb";
  if (ownWordBreak) way.resize(way.size() - 3);
  const std::size_t linesPerStep = argc > 3 ? std::wcstoul(argv[3], nullptr, 10) : 2000;
  if (way == L"pieces") return piecesWay(text, linesPerStep);
  const bool rich = way.rfind(L"rich-", 0) == 0;
  // The way itself; the prefix only chooses the control.
  const std::wstring richWay = way;
  if (rich) way.erase(0, 5);
  if (rich && !LoadLibraryW(L"riched20.dll")) {
    std::fprintf(stderr, "no riched20.dll\n");
    return 1;
  }

  const MemoTwin twin(rich ? L"RichEdit20W" : L"EDIT");
  const HWND frame = twin.frame;
  const HWND memo = twin.memo;
  SendMessageW(memo, rich ? EM_EXLIMITTEXT : EM_SETLIMITTEXT, 0, rich ? 0x7FFFFFFE : 0);
  if (ownWordBreak)
    SendMessageW(memo, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(&breakAtBlanks));
  UpdateWindow(frame);
  takeMessages();

  double longest = 0, longestCpu = 0;
  std::size_t steps = 0;
  auto step = [&](auto&& action) {
    const auto start = Clock::now();
    const double cpu = threadCpuMs();
    action();
    longest = std::max(longest, msBetween(start, Clock::now()));
    longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
    ++steps;
    takeMessages();
  };
  const auto start = Clock::now();
  const double startCpu = threadCpuMs();
  if (way == L"set") {
    step([&] { SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); });
    step([&] { UpdateWindow(frame); });
  } else if (way == L"set-hidden") {
    step([&] { ShowWindow(memo, SW_HIDE); });
    step([&] { SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); });
    step([&] { ShowWindow(memo, SW_SHOW); });
    step([&] { UpdateWindow(frame); });
  } else if (way == L"probe" || way == L"probe-top" || way == L"probe-top-reserved") {
    const bool keepTop = way != L"probe";
    const bool reserved = way == L"probe-top-reserved";
    std::size_t cut = text.size();
    for (std::size_t lines = 0; lines < linesPerStep * 10 && cut > 0; ++lines) {
      cut = text.rfind(L'\n', cut - 1);
      if (cut == std::wstring::npos) cut = 0;
    }
    if (cut > 0) ++cut;
    const std::wstring head = text.substr(0, cut);
    if (rich) {
      // One WM_SETTEXT of a long text takes a RichEdit control minutes under Wine; appending
      // in large steps is far faster.
      for (std::size_t from = 0; from < head.size();) {
        const std::size_t to = afterLines(head, from, 20000);
        const std::wstring chunk = head.substr(from, to - from);
        SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(-1), -1);
        SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(chunk.c_str()));
        from = to;
      }
    } else if (reserved) {
      // The memo's buffer, made large enough for the whole text, so that no append has to
      // grow it.
      step([&] {
        const auto old = reinterpret_cast<HLOCAL>(SendMessageW(memo, EM_GETHANDLE, 0, 0));
        const HLOCAL buffer = LocalAlloc(LMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        auto* chars = static_cast<wchar_t*>(LocalLock(buffer));
        std::copy(head.begin(), head.end(), chars);
        chars[head.size()] = L'\0';
        LocalUnlock(buffer);
        SendMessageW(memo, EM_SETHANDLE, reinterpret_cast<WPARAM>(buffer), 0);
        LocalFree(old);
      });
    } else {
      step([&] { SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(head.c_str())); });
    }
    std::size_t from = cut;
    double parts[4] = {0, 0, 0, 0};
    double longestAppend = 0;
    int appends = 0;
    while (from < text.size()) {
      const std::size_t to = afterLines(text, from, linesPerStep);
      const std::wstring chunk = text.substr(from, to - from);
      const auto appendStart = Clock::now();
      double t = threadCpuMs();
      if (keepTop) SendMessageW(memo, WM_SETREDRAW, FALSE, 0);
      const LRESULT end = SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0);
      parts[0] += threadCpuMs() - t;
      t = threadCpuMs();
      SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(end), end);
      parts[1] += threadCpuMs() - t;
      t = threadCpuMs();
      SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(chunk.c_str()));
      parts[2] += threadCpuMs() - t;
      t = threadCpuMs();
      if (keepTop) {
        SendMessageW(memo, EM_SETSEL, 0, 0);
        SendMessageW(memo, EM_SCROLLCARET, 0, 0);
        SendMessageW(memo, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(memo, nullptr, TRUE);
      }
      UpdateWindow(frame);
      parts[3] += threadCpuMs() - t;
      longestAppend = std::max(longestAppend, msBetween(appendStart, Clock::now()));
      ++appends;
      takeMessages();
      from = to;
    }
    std::printf(
        "per_append_cpu_ms: gettextlength=%.1f setsel=%.1f replacesel=%.1f paint=%.1f "
        "longest_append_ms=%.1f ",
        parts[0] / appends, parts[1] / appends, parts[2] / appends, parts[3] / appends,
        longestAppend);
  } else if (way == L"append" || way == L"append-noredraw" || way == L"append-hidden" ||
             way == L"append-top") {
    const bool noRedraw = way == L"append-noredraw" || way == L"append-top";
    const bool keepTop = way == L"append-top";
    const bool hidden = way == L"append-hidden";
    if (hidden) step([&] { ShowWindow(memo, SW_HIDE); });
    std::size_t from = 0;
    // CPU time of the steps in the first and in the last tenth of the text: does a step's cost
    // grow with the text before it?
    double earlyCpu = 0, lateCpu = 0;
    std::size_t earlySteps = 0, lateSteps = 0;
    while (from < text.size()) {
      const std::size_t to = afterLines(text, from, linesPerStep);
      const std::wstring chunk = text.substr(from, to - from);
      const double stepCpu = threadCpuMs();
      step([&] {
        if (noRedraw) SendMessageW(memo, WM_SETREDRAW, FALSE, 0);
        const LRESULT end = SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0);
        SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(end), end);
        SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(chunk.c_str()));
        if (keepTop) {
          SendMessageW(memo, EM_SETSEL, 0, 0);
          SendMessageW(memo, EM_SCROLLCARET, 0, 0);
        }
        if (noRedraw) {
          SendMessageW(memo, WM_SETREDRAW, TRUE, 0);
          InvalidateRect(memo, nullptr, TRUE);
        }
        UpdateWindow(memo);
      });
      const double spent = threadCpuMs() - stepCpu;
      if (to <= text.size() / 10) {
        earlyCpu += spent;
        ++earlySteps;
      } else if (from >= text.size() * 9 / 10) {
        lateCpu += spent;
        ++lateSteps;
      }
      from = to;
    }
    if (hidden) step([&] { ShowWindow(memo, SW_SHOW); });
    std::printf("cpu_per_step_first_tenth_ms=%.1f cpu_per_step_last_tenth_ms=%.1f ",
                earlySteps ? earlyCpu / static_cast<double>(earlySteps) : 0.0,
                lateSteps ? lateCpu / static_cast<double>(lateSteps) : 0.0);
  } else {
    std::fprintf(stderr, "unknown way\n");
    return 2;
  }
  const double total = msBetween(start, Clock::now());
  const double totalCpu = threadCpuMs() - startCpu;
  const auto shown = static_cast<std::size_t>(SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0));
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::printf(
      "way=%ls%ls lines_per_step=%zu total_ms=%.1f cpu_ms=%.1f longest_step_ms=%.1f "
      "longest_step_cpu_ms=%.1f steps=%zu chars=%zu shown=%zu peak_mib=%.1f\n",
      richWay.c_str(), ownWordBreak ? L"-wb" : L"", linesPerStep, total, totalCpu, longest,
      longestCpu, steps, text.size(), shown,
      static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0));
  return 0;
}
