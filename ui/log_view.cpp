#include "ui/log_view.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "platform/win32/utf16.h"
#include "ui/clipboard.h"
#include "ui/form.h"
#include "ui/popup_menu.h"

namespace grimlode::ui {
namespace {

// The room left of and right of the text in a row, as an edit leaves it.
constexpr int kMargin = 2;
// An edit's tab stops are 32 dialog units apart: eight average characters.
constexpr int kTabStopCharacters = 8;

thread_local LogView* beingCreated = nullptr;

std::u16string_view unitsOf(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

bool keyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool isBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

}  // namespace

void LogView::registerClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &LogView::windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    windowClass.lpszClassName = kLogViewClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

LogView::LogView() = default;

LogView::~LogView() {
  if (exists()) SetWindowLongPtrW(handle(), GWLP_USERDATA, 0);
}

void LogView::create(Form& parent, Rect place) {
  registerClass();
  measuring_.reset(CreateCompatibleDC(nullptr));
  beingCreated = this;
  // The edit's styles say what the view is to other programs (a multi-line text box that shows
  // its selection also without the focus); the view itself keeps to them.
  createWindow(parent, kLogViewClass, ES_LEFT | ES_MULTILINE | ES_NOHIDESEL | WS_TABSTOP,
               WS_EX_CLIENTEDGE, place, "");
  beingCreated = nullptr;
  if (font_ == nullptr) setFont(parent.font());
  layOut();
}

LRESULT CALLBACK LogView::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE && beingCreated != nullptr)
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(beingCreated));
  auto* self = reinterpret_cast<LogView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // While it is being created the view is not yet its window's owner: the system answers.
  if (self == nullptr || self->handle() != window)
    return DefWindowProcW(window, message, wParam, lParam);
  return self->onMessage(message, wParam, lParam);
}

void LogView::append(std::string_view text) {
  if (text.empty()) return;
  const std::size_t rowsBefore = text_.rowCount();
  const std::wstring units = toUtf16(text);
  text_.append(unitsOf(units));
  undo_ = {};
  // Only a view that shows the old last row shows anything new.
  if (exists() && rowsBefore - 1 < top_ + static_cast<std::size_t>(visibleRows()) + 1)
    InvalidateRect(handle(), nullptr, FALSE);
}

void LogView::clear() { setTextUnits({}); }

void LogView::setText(std::string_view text) {
  const std::wstring units = toUtf16(text);
  setTextUnits(unitsOf(units));
}

void LogView::setTextUnits(std::u16string_view units) {
  text_.clear();
  text_.append(units);
  undo_ = {};
  top_ = 0;
  anchor_ = caret_ = 0;
  goalX_ = -1;
  changed();
}

void LogView::scrollToStart() {
  setSelection(0, 0);
  scrollTo(0);
}

void LogView::scrollToEnd() {
  setSelection(text_.length(), text_.length());
  scrollTo(lastTop());
}

LogView::View LogView::view() const { return {top_, anchor_, caret_}; }

void LogView::restoreView(const View& shown) {
  setSelection(text_.clamp(shown.selectionStart), text_.clamp(shown.selectionEnd));
  scrollTo(shown.firstVisibleLine);
}

void LogView::selectAll() { setSelection(0, text_.length()); }

TextRange LogView::selection() const {
  return {std::min(anchor_, caret_), std::max(anchor_, caret_)};
}

void LogView::select(TextRange range) {
  setSelection(text_.clamp(range.start), text_.clamp(range.end));
  // A match out of view is shown at the top, with the rows after it.
  const std::size_t row = text_.rowOf(std::min(anchor_, caret_));
  if (row < top_ || row >= top_ + static_cast<std::size_t>(visibleRows())) scrollTo(row);
}

void LogView::withText(const std::function<void(const SearchedText& text)>& use) const {
  use(text_.searched());
}

// Layout

void LogView::setFont(HFONT font) {
  font_ = font;
  if (!measuring_) return;
  SelectObject(measuring_.get(),
               font_ != nullptr ? static_cast<HGDIOBJ>(font_) : GetStockObject(SYSTEM_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(measuring_.get(), &metrics);
  rowHeight_ = std::max(1, static_cast<int>(metrics.tmHeight));
  HDC dc = measuring_.get();
  widths_ = std::make_unique<UnitWidths>(
      [dc](char16_t unit) {
        INT width = 0;
        const auto code = static_cast<UINT>(unit);
        return GetCharWidth32W(dc, code, code, &width) ? static_cast<int>(width) : 0;
      },
      kTabStopCharacters * std::max(1, static_cast<int>(metrics.tmAveCharWidth)));
  layoutWidth_ = -1;
  layOut();
}

void LogView::layOut() {
  if (!exists()) return;
  RECT client{};
  GetClientRect(handle(), &client);
  const int width = std::max(1, static_cast<int>(client.right) - 2 * kMargin);
  if (width == layoutWidth_) return;
  layoutWidth_ = width;
  // The line at the top stays at the top.
  const std::size_t topLine = text_.lineOfRow(top_);
  text_.setLayout(widths_.get(), width);
  top_ = text_.firstRowOf(topLine);
  changed();
}

int LogView::visibleRows() const {
  if (!exists()) return 1;
  RECT client{};
  GetClientRect(handle(), &client);
  return std::max(1, static_cast<int>(client.bottom) / rowHeight_);
}

std::size_t LogView::lastTop() const {
  const auto rows = static_cast<std::size_t>(visibleRows());
  return text_.rowCount() > rows ? text_.rowCount() - rows : 0;
}

void LogView::scrollTo(std::size_t top) {
  top = std::min(top, lastTop());
  if (top != top_) {
    top_ = top;
    if (exists()) InvalidateRect(handle(), nullptr, FALSE);
  }
  placeCaret();
}

void LogView::scrollBy(long long rows) {
  const long long wanted = static_cast<long long>(top_) + rows;
  scrollTo(wanted < 0 ? 0 : static_cast<std::size_t>(wanted));
}

void LogView::scrollToCaret() {
  const std::size_t row = text_.rowOf(caret_);
  const auto rows = static_cast<std::size_t>(visibleRows());
  if (row < top_) {
    scrollTo(row);
  } else if (row >= top_ + rows) {
    scrollTo(row - rows + 1);
  } else {
    placeCaret();
  }
}

void LogView::changed() {
  top_ = std::min(top_, lastTop());
  if (exists()) InvalidateRect(handle(), nullptr, FALSE);
  placeCaret();
}

void LogView::placeCaret() {
  if (!exists() || GetFocus() != handle()) return;
  const std::size_t row = text_.rowOf(caret_);
  const auto rows = static_cast<std::size_t>(visibleRows());
  if (row < top_ || row > top_ + rows) {
    SetCaretPos(-100, -100 - rowHeight_);
  } else {
    SetCaretPos(xOf(caret_), static_cast<int>(row - top_) * rowHeight_);
  }
}

int LogView::xOf(std::size_t position) const {
  const std::size_t row = text_.rowOf(position);
  const std::size_t from = text_.rowStart(row);
  const std::size_t line = text_.lineOfRow(row);
  const std::u16string_view units = text_.line(line);
  const std::size_t inLine = from - text_.lineStart(line);
  const std::size_t to =
      std::min(position, text_.lineStart(line) + units.size()) - text_.lineStart(line);
  int x = 0;
  for (std::size_t at = inLine; at < to; ++at) x += widths_ ? widths_->of(units[at], x) : 0;
  return kMargin + x;
}

std::size_t LogView::positionAt(int x, int y) const {
  long long row = static_cast<long long>(top_) + (y < 0 ? (y - rowHeight_ + 1) : y) / rowHeight_;
  row = std::clamp<long long>(row, 0, static_cast<long long>(text_.rowCount()) - 1);
  const auto shown = static_cast<std::size_t>(row);
  const std::size_t line = text_.lineOfRow(shown);
  const std::u16string_view units = text_.line(line);
  const std::size_t lineStart = text_.lineStart(line);
  const std::size_t from = text_.rowStart(shown) - lineStart;
  const std::size_t to = text_.rowEnd(shown) - lineStart;
  int left = kMargin;
  int drawn = 0;
  for (std::size_t at = from; at < to; ++at) {
    const int width = widths_ ? widths_->of(units[at], drawn) : 0;
    if (x < left + width / 2) return lineStart + at;
    left += width;
    drawn += width;
  }
  // Past a wrapped row's end: before its last unit when that is a blank, as an edit puts it.
  const bool lastRowOfLine = shown + 1 >= text_.rowCount() || text_.lineOfRow(shown + 1) != line;
  if (!lastRowOfLine && to > from && isBlank(units[to - 1])) return lineStart + to - 1;
  return lineStart + to;
}

// Painting

void LogView::paint() {
  PAINTSTRUCT paintInfo{};
  HDC dc = BeginPaint(handle(), &paintInfo);
  RECT client{};
  GetClientRect(handle(), &client);
  // The form gives the colours, as it gives an edit's.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(handle()), WM_CTLCOLOREDIT,
                                                     reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(handle())));
  if (brush == nullptr) brush = GetSysColorBrush(COLOR_WINDOW);
  FillRect(dc, &paintInfo.rcPaint, brush);
  const HGDIOBJ previous = SelectObject(
      dc, font_ != nullptr ? static_cast<HGDIOBJ>(font_) : GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  const std::size_t selectedFrom = std::min(anchor_, caret_);
  const std::size_t selectedTo = std::max(anchor_, caret_);
  int y = 0;
  std::size_t line = text_.lineOfRow(top_);
  std::size_t rowInLine = top_ - text_.firstRowOf(line);
  while (line < text_.lineCount() && y < client.bottom) {
    const std::u16string_view units = text_.line(line);
    const std::size_t rowsAfter =
        line + 1 < text_.lineCount() ? text_.firstRowOf(line + 1) : text_.rowCount();
    std::vector<WrappedText::Row> rows;
    if (rowsAfter - text_.firstRowOf(line) == 1) {
      rows.push_back({0, units.size()});
    } else {
      rows = text_.rowsOf(line);
    }
    for (; rowInLine < rows.size() && y < client.bottom; ++rowInLine) {
      if (y + rowHeight_ > paintInfo.rcPaint.top && y < paintInfo.rcPaint.bottom)
        paintRow(dc, y, text_.lineStart(line), units, rows[rowInLine], selectedFrom, selectedTo);
      y += rowHeight_;
    }
    ++line;
    rowInLine = 0;
  }
  SelectObject(dc, previous);
  EndPaint(handle(), &paintInfo);
}

void LogView::paintRow(HDC dc, int y, std::size_t lineStart, std::u16string_view line,
                       const WrappedText::Row& row, std::size_t selectedFrom,
                       std::size_t selectedTo) {
  const COLORREF textColor = GetTextColor(dc);
  std::vector<int> advances;
  int x = 0;
  std::size_t at = row.start;
  const std::size_t end = row.start + row.length;
  while (at < end) {
    const bool selected = lineStart + at >= selectedFrom && lineStart + at < selectedTo;
    // A run of units of one kind: selected or not, and no tab in it.
    std::size_t runEnd = at;
    advances.clear();
    const int runX = x;
    if (line[at] == u'\t') {
      x += widths_ ? widths_->of(u'\t', x) : 0;
      runEnd = at + 1;
    } else {
      while (runEnd < end && line[runEnd] != u'\t' &&
             (lineStart + runEnd >= selectedFrom && lineStart + runEnd < selectedTo) == selected) {
        const int width = widths_ ? widths_->of(line[runEnd], x) : 0;
        advances.push_back(width);
        x += width;
        ++runEnd;
      }
    }
    RECT box{kMargin + runX, y, kMargin + x, y + rowHeight_};
    if (selected) {
      SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    ExtTextOutW(dc, kMargin + runX, y, selected ? ETO_OPAQUE : 0, &box,
                advances.empty() ? L"" : reinterpret_cast<const wchar_t*>(line.data() + at),
                static_cast<UINT>(advances.size()), advances.empty() ? nullptr : advances.data());
    if (selected) SetTextColor(dc, textColor);
    at = runEnd;
  }
}

// Editing

void LogView::setSelection(std::size_t anchor, std::size_t caret) {
  anchor = text_.clamp(anchor);
  caret = text_.clamp(caret);
  if (anchor != anchor_ || caret != caret_) {
    anchor_ = anchor;
    caret_ = caret;
    if (exists()) InvalidateRect(handle(), nullptr, FALSE);
  }
  placeCaret();
}

void LogView::replaceSelection(std::u16string_view units, bool typed) {
  replaceRange(std::min(anchor_, caret_), std::max(anchor_, caret_), units, typed);
}

void LogView::replaceRange(std::size_t start, std::size_t end, std::u16string_view units,
                           bool typed) {
  start = text_.clamp(start);
  end = text_.clamp(end);
  if (start == end && units.empty()) return;
  const bool joins = typed && undo_.possible && undo_.typing && start == end &&
                     start == undo_.start + undo_.inserted;
  if (joins) {
    undo_.inserted += units.size();
  } else {
    undo_ = {true, start, text_.copy(start, end), units.size(), typed};
  }
  text_.replace(start, end, units);
  anchor_ = caret_ = text_.clamp(start + units.size());
  goalX_ = -1;
  changed();
  scrollToCaret();
}

void LogView::undo() {
  if (!undo_.possible) return;
  const std::size_t start = undo_.start;
  const std::u16string restored = std::move(undo_.removed);
  const std::u16string undone = text_.copy(start, start + undo_.inserted);
  text_.replace(start, start + undo_.inserted, restored);
  // Undo again brings the change back.
  undo_ = {true, start, undone, restored.size(), false};
  anchor_ = start;
  caret_ = text_.clamp(start + restored.size());
  changed();
  scrollToCaret();
}

void LogView::copySelection() const {
  if (anchor_ != caret_) copyToClipboard(handle(), text_.copy(anchor_, caret_));
}

void LogView::paste() {
  if (const auto units = clipboardText(handle())) replaceSelection(*units, false);
}

void LogView::typeCharacter(wchar_t character) {
  switch (character) {
    case L'\b':
      if (anchor_ != caret_) {
        replaceSelection({}, false);
      } else if (caret_ > 0) {
        replaceRange(stepLeft(caret_, false), caret_, {}, false);
      }
      return;
    case L'\r':
      replaceSelection(u"\r\n", true);
      return;
    case L'\t':
      replaceSelection(u"\t", true);
      return;
    default:
      // Other control characters (Ctrl with a letter) type nothing.
      if (character < L' ' || character == 0x7F) return;
      const char16_t unit = static_cast<char16_t>(character);
      replaceSelection({&unit, 1}, true);
  }
}

std::size_t LogView::stepLeft(std::size_t position, bool word) const {
  if (position == 0) return 0;
  const std::size_t line = text_.lineOf(position);
  const std::size_t lineStart = text_.lineStart(line);
  // From a line's start over the line end before it.
  if (position == lineStart) return text_.clamp(position - 1);
  if (!word) return position - 1;
  const std::u16string_view units = text_.line(line);
  std::size_t at = position - lineStart;
  while (at > 0 && isBlank(units[at - 1])) --at;
  while (at > 0 && !isBlank(units[at - 1])) --at;
  return lineStart + at;
}

std::size_t LogView::stepRight(std::size_t position, bool word) const {
  if (position >= text_.length()) return text_.length();
  const std::size_t line = text_.lineOf(position);
  const std::size_t lineStart = text_.lineStart(line);
  const std::u16string_view units = text_.line(line);
  // From a line's end over its line end.
  if (position == lineStart + units.size()) return position + 2;
  if (!word) return position + 1;
  std::size_t at = position - lineStart;
  while (at < units.size() && !isBlank(units[at])) ++at;
  while (at < units.size() && isBlank(units[at])) ++at;
  return lineStart + at;
}

void LogView::pressKey(WPARAM key) {
  const bool control = keyDown(VK_CONTROL);
  const bool shift = keyDown(VK_SHIFT);
  if (control && !shift) {
    switch (key) {
      case 'C':
      case VK_INSERT:
        copySelection();
        return;
      case 'X':
        copySelection();
        replaceSelection({}, false);
        return;
      case 'V':
        paste();
        return;
      case 'A':
        selectAll();
        return;
      case 'Z':
        undo();
        return;
      default:
        break;
    }
  }
  if (shift && !control && key == VK_INSERT) {
    paste();
    return;
  }
  if (key == VK_DELETE) {
    if (shift) copySelection();
    if (anchor_ != caret_) {
      replaceSelection({}, false);
    } else {
      replaceRange(caret_, stepRight(caret_, false), {}, false);
    }
    return;
  }
  std::size_t to = caret_;
  const auto rows = static_cast<long long>(visibleRows());
  const auto rowMove = [&](long long by) {
    const long long row = static_cast<long long>(text_.rowOf(caret_)) + by;
    const long long last = static_cast<long long>(text_.rowCount()) - 1;
    if (goalX_ < 0) goalX_ = xOf(caret_);
    const int y = static_cast<int>(
        (std::clamp<long long>(row, 0, last) - static_cast<long long>(top_)) * rowHeight_);
    if (row < 0) return std::size_t{0};
    if (row > last) return text_.length();
    return positionAt(goalX_, y);
  };
  int keepGoal = -1;
  switch (key) {
    case VK_LEFT:
      to = stepLeft(caret_, control);
      break;
    case VK_RIGHT:
      to = stepRight(caret_, control);
      break;
    case VK_UP:
      to = rowMove(-1);
      keepGoal = goalX_;
      break;
    case VK_DOWN:
      to = rowMove(1);
      keepGoal = goalX_;
      break;
    case VK_PRIOR:
      scrollBy(-rows);
      to = rowMove(-rows);
      keepGoal = goalX_;
      break;
    case VK_NEXT:
      scrollBy(rows);
      to = rowMove(rows);
      keepGoal = goalX_;
      break;
    case VK_HOME:
      to = control ? 0 : text_.rowStart(text_.rowOf(caret_));
      break;
    case VK_END:
      to = control ? text_.length() : text_.rowEnd(text_.rowOf(caret_));
      break;
    default:
      return;
  }
  setSelection(shift ? anchor_ : to, to);
  goalX_ = keepGoal;
  scrollToCaret();
}

void LogView::showContextMenu(LPARAM at) {
  if (GetFocus() != handle()) SetFocus(handle());
  // The system's own menu of an edit, with its items and texts.
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  MenuHandle menu(LoadMenuW(user32, L"EDITMENU"));
  if (!menu) menu.reset(LoadMenuW(user32, MAKEINTRESOURCEW(1)));
  if (!menu) return;
  const HMENU items = GetSubMenu(menu.get(), 0);
  if (items == nullptr) return;
  const bool selected = anchor_ != caret_;
  const auto enable = [&](UINT item, bool on) {
    EnableMenuItem(items, item, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  enable(EM_UNDO, undo_.possible);
  enable(WM_CUT, selected);
  enable(WM_COPY, selected);
  enable(WM_PASTE, IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE);
  enable(WM_CLEAR, selected);
  enable(EM_SETSEL, text_.length() > 0 && selection() != TextRange{0, text_.length()});
  POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (place.x == -1 && place.y == -1) {
    // From the keyboard: at the caret.
    place = {xOf(caret_), static_cast<int>(text_.rowOf(caret_) - top_) * rowHeight_};
    ClientToScreen(handle(), &place);
  }
  const auto command = static_cast<UINT>(
      TrackPopupMenu(items, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, place.x,
                     place.y, 0, handle(), nullptr));
  switch (command) {
    case EM_UNDO:
      undo();
      break;
    case WM_CUT:
      copySelection();
      replaceSelection({}, false);
      break;
    case WM_COPY:
      copySelection();
      break;
    case WM_PASTE:
      paste();
      break;
    case WM_CLEAR:
      replaceSelection({}, false);
      break;
    case EM_SETSEL:
      selectAll();
      break;
    default:
      break;
  }
}

// Messages

LRESULT LogView::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = handle();
  const bool mouseInput = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                          message == WM_SETCURSOR || message == WM_CONTEXTMENU;
  if (!userInput_) {
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (mouseInput) return 0;
    if (message == WM_SETFOCUS) {
      SetFocus(GetParent(window));
      return 0;
    }
  }
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      setFont(reinterpret_cast<HFONT>(wParam));
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE:
      layOut();
      changed();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTALLKEYS;
    case WM_SETFOCUS:
      CreateCaret(window, nullptr, 1, rowHeight_);
      ShowCaret(window);
      placeCaret();
      return 0;
    case WM_KILLFOCUS:
      DestroyCaret();
      return 0;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text_.length());
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      auto* out = reinterpret_cast<char16_t*>(lParam);
      const std::size_t copied = text_.copyInto(0, static_cast<std::size_t>(wParam) - 1, out);
      out[copied] = u'\0';
      return static_cast<LRESULT>(copied);
    }
    case WM_SETTEXT:
      setTextUnits(lParam != 0 ? unitsOf(reinterpret_cast<const wchar_t*>(lParam))
                               : std::u16string_view());
      return TRUE;
    case WM_CHAR:
      typeCharacter(static_cast<wchar_t>(wParam));
      return 0;
    case WM_KEYDOWN:
      pressKey(wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != window) SetFocus(window);
      const std::size_t at = positionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (message == WM_LBUTTONDBLCLK) {
        // The word under the point, with the blanks after it.
        setSelection(stepLeft(stepRight(at, true), true), stepRight(at, true));
        return 0;
      }
      setSelection((wParam & MK_SHIFT) != 0 ? anchor_ : at, at);
      goalX_ = -1;
      selecting_ = true;
      SetCapture(window);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (selecting_) {
        const int y = GET_Y_LPARAM(lParam);
        RECT client{};
        GetClientRect(window, &client);
        if (y < 0) scrollBy(-1);
        if (y >= client.bottom) scrollBy(1);
        setSelection(anchor_, positionAt(GET_X_LPARAM(lParam), y));
        scrollToCaret();
      }
      return 0;
    case WM_LBUTTONUP:
      if (selecting_) ReleaseCapture();
      selecting_ = false;
      return 0;
    case WM_CAPTURECHANGED:
      selecting_ = false;
      return 0;
    case WM_MOUSEWHEEL: {
      UINT linesPerNotch = 3;
      SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &linesPerNotch, 0);
      wheelRest_ += GET_WHEEL_DELTA_WPARAM(wParam);
      const int notches = wheelRest_ / WHEEL_DELTA;
      wheelRest_ -= notches * WHEEL_DELTA;
      if (linesPerNotch == WHEEL_PAGESCROLL) linesPerNotch = static_cast<UINT>(visibleRows());
      scrollBy(-static_cast<long long>(notches) * static_cast<long long>(linesPerNotch));
      return 0;
    }
    case WM_CONTEXTMENU:
      showContextMenu(lParam);
      return 0;
    case WM_CUT:
      copySelection();
      replaceSelection({}, false);
      return 0;
    case WM_COPY:
      copySelection();
      return 0;
    case WM_PASTE:
      paste();
      return 0;
    case WM_CLEAR:
      replaceSelection({}, false);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      undo();
      return TRUE;
    case EM_CANUNDO:
      return undo_.possible ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      undo_ = {};
      return 0;
    case EM_GETSEL: {
      const TextRange selected = selection();
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selected.start);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selected.end);
      if (selected.end > 0xFFFF) return -1;
      return MAKELRESULT(selected.start, selected.end);
    }
    case EM_SETSEL: {
      const auto start = static_cast<long long>(static_cast<int>(wParam));
      const auto end = static_cast<long long>(static_cast<int>(lParam));
      if (start < 0) {
        setSelection(caret_, caret_);
      } else {
        setSelection(static_cast<std::size_t>(start),
                     end < 0 ? text_.length() : static_cast<std::size_t>(end));
      }
      goalX_ = -1;
      return 0;
    }
    case EM_SCROLLCARET:
      scrollToCaret();
      return TRUE;
    case EM_REPLACESEL:
      if (lParam != 0) {
        replaceSelection(unitsOf(reinterpret_cast<const wchar_t*>(lParam)), false);
        if (wParam == FALSE) undo_ = {};
      }
      return 0;
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(text_.rowCount());
    case EM_GETFIRSTVISIBLELINE:
      return static_cast<LRESULT>(top_);
    case EM_LINESCROLL:
      scrollBy(static_cast<int>(lParam));
      return TRUE;
    case EM_LINEINDEX: {
      const auto row = static_cast<int>(wParam);
      if (row < 0) return static_cast<LRESULT>(text_.rowStart(text_.rowOf(caret_)));
      if (static_cast<std::size_t>(row) >= text_.rowCount()) return -1;
      return static_cast<LRESULT>(text_.rowStart(static_cast<std::size_t>(row)));
    }
    case EM_LINEFROMCHAR: {
      const auto at = static_cast<int>(wParam);
      return static_cast<LRESULT>(
          text_.rowOf(at < 0 ? std::min(anchor_, caret_) : static_cast<std::size_t>(at)));
    }
    case EM_LINELENGTH: {
      const auto at = static_cast<int>(wParam);
      const std::size_t row = text_.rowOf(at < 0 ? caret_ : static_cast<std::size_t>(at));
      return static_cast<LRESULT>(text_.rowEnd(row) - text_.rowStart(row));
    }
    case EM_POSFROMCHAR: {
      const auto at = static_cast<std::size_t>(wParam);
      if (at > text_.length()) return -1;
      const long long y =
          (static_cast<long long>(text_.rowOf(at)) - static_cast<long long>(top_)) * rowHeight_;
      return MAKELRESULT(
          static_cast<WORD>(xOf(at)),
          static_cast<WORD>(static_cast<short>(std::clamp<long long>(y, -32768, 32767))));
    }
    case EM_CHARFROMPOS: {
      const std::size_t at = positionAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return MAKELRESULT(static_cast<WORD>(at), static_cast<WORD>(text_.rowOf(at)));
    }
    case EM_SETLIMITTEXT:
    case EM_SETMARGINS:
      return 0;
    case EM_GETLIMITTEXT:
      return 0x7FFFFFFE;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace grimlode::ui
