#include "ui/form.h"

#include <algorithm>
#include <utility>

#include "platform/win32/utf16.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/events.h"
#include "ui/timer.h"

namespace grimlode::ui {
namespace {

constexpr wchar_t kFormClass[] = L"GrimlodeForm";

// The static's initialiser registers the class on the first call; later calls return the same atom
// and ignore their argument.
ATOM registerFormClass(WNDPROC procedure) {
  static const ATOM atom = [procedure] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour is given as its index plus one, since a plain index 0 would read as no
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kFormClass;
    return RegisterClassExW(&windowClass);
  }();
  return atom;
}

// The icon is loaded without LR_SHARED, so the caller owns it and must destroy it.
HICON loadIcon(const wchar_t* resourceName, int sizeMetric) {
  const int size = GetSystemMetrics(sizeMetric);
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), resourceName, IMAGE_ICON, size, size, 0));
}

}  // namespace

Form::Form() { detail::registerForm(*this); }

// The drop target is revoked while the window still exists. The user data is cleared last because
// window_ destroys the window after this body: its final messages then find no form and get the
// default handling.
Form::~Form() {
  stopAcceptingDrops();
  detail::unregisterForm(*this);
  for (Control* control : controls_) control->formGone();
  for (auto& [id, timer] : timers_) timer->formGone();
  if (exists()) SetWindowLongPtrW(handle(), GWLP_USERDATA, 0);
}

bool Form::isMainForm() const { return mainForm() == this; }

void Form::create(Rect outer, std::string_view caption, DWORD style) {
  registerFormClass(&Form::windowProc);
  // The main form stands for the program on the taskbar.
  const DWORD exStyle = isMainForm() ? WS_EX_APPWINDOW : 0;
  // An owned window stays above its owner. The main form has to be created first, or its handle is
  // still null here and the new window gets no owner.
  HWND owner = isMainForm() ? nullptr : mainForm()->handle();
  // Until the window exists its monitor is unknown: start from the system DPI.
  dpi_ = systemDpi();
  const Rect scaled = scaleToDpi(outer, dpi_);
  // The window procedure takes ownership of the handle at WM_NCCREATE.
  CreateWindowExW(exStyle, kFormClass, toUtf16(caption).c_str(), style, scaled.left, scaled.top,
                  scaled.width, scaled.height, owner, nullptr, GetModuleHandleW(nullptr), this);
  // After a failed creation window_ is empty: either WM_NCCREATE never came, or WM_NCDESTROY has
  // emptied it again.
  if (!exists()) return;
  // A monitor with another DPI than the primary one: scale from the 96-DPI place again.
  if (const int windowDpi = dpiOfWindow(handle()); windowDpi != dpi_) {
    const Rect place = scaleToDpi(outer, windowDpi);
    applyDpi(windowDpi,
             {place.left, place.top, place.left + place.width, place.top + place.height});
  }
}

// The class is checked before the cast because other windows use their user data differently: a
// ListBox keeps its own object there. A form's window already cut off from its Form gives null.
Form* Form::fromHandle(HWND window) {
  if (window == nullptr) return nullptr;
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  if (std::wstring_view(className) != kFormClass) return nullptr;
  return reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Form::setCaption(std::string_view caption) {
  if (exists()) SetWindowTextW(handle(), toUtf16(caption).c_str());
}

std::string Form::caption() const {
  if (!exists()) return {};
  // One character more for the terminator, then cut to what was really copied: a caption of 4
  // characters needs a buffer of 5 and ends as 4.
  std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(handle())) + 1, L'\0');
  buffer.resize(static_cast<std::size_t>(
      std::max(GetWindowTextW(handle(), buffer.data(), static_cast<int>(buffer.size())), 0)));
  return toUtf8(buffer);
}

void Form::setIcon(const wchar_t* resourceName) {
  bigIcon_.reset(loadIcon(resourceName, SM_CXICON));
  smallIcon_.reset(loadIcon(resourceName, SM_CXSMICON));
  if (!exists()) return;
  SendMessageW(handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  SendMessageW(handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
}

void Form::setFont(const FontSpec& settings) {
  fontSpec_ = settings;
  // The controls are not there yet to say whether their texts fit: see fitTextFont.
  font_ = chooseTextFont(settings, dpi_, nullptr);
  // Makes the next show call fitTextFont, which also lays the controls out again.
  textFontFitted_ = false;
  if (exists()) SendMessageW(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
}

void Form::fitTextFont() {
  textFontFitted_ = true;
  if (!fontSpec_) return;
  // The controls give the old font up before it is freed, at the end.
  FontHandle previous = std::exchange(
      font_, chooseTextFont(*fontSpec_, dpi_, [this](HDC dc) { return controlTextsFit(dc); }));
  if (exists()) SendMessageW(handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  for (Control* control : controls_) control->layoutForDpi(dpi_);
}

// Controls with their own font have no say, as the form's font does not change them. Without
// controls the answer is true.
bool Form::controlTextsFit(HDC dc) const {
  return std::all_of(controls_.begin(), controls_.end(), [this, dc](const Control* control) {
    return control->hasOwnFont() || control->textFits(dc, dpi_);
  });
}

void Form::applyDpi(int dpi, const RECT& outer) {
  // Stored first: SetWindowPos sends WM_SIZE before it returns, and the controls' parentResized
  // must find the new value in dpi().
  dpi_ = dpi;
  SetWindowPos(handle(), nullptr, outer.left, outer.top, outer.right - outer.left,
               outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // After the window's new size: a status bar grows it by what its own height changed.
  fitTextFont();
}

// Once background_ is set, WM_ERASEBKGND fills with this brush instead of the class colour; the
// invalidation asks for that erase.
void Form::setBackground(COLORREF color) {
  background_ = color;
  backgroundBrush_.reset(CreateSolidBrush(color));
  if (exists()) InvalidateRect(handle(), nullptr, TRUE);
}

void Form::close() {
  // Sent, not posted, so closeRequested has already run when this returns.
  if (exists()) SendMessageW(handle(), WM_CLOSE, 0, 0);
}

bool Form::escapePressed() {
  if (!onEscapeKey) return false;
  deliver(onEscapeKey);
  return true;
}

bool Form::shortcutPressed(const KeyPress& key) {
  return onShortcutKey && eventDeliveryOn() && onShortcutKey(key);
}

void Form::onRegisteredMessage(UINT message, std::function<void(LPARAM lParam)> handler) {
  registeredMessages_[message] = std::move(handler);
}

// Needs the window, and does nothing while a target is registered. The callback reads onDrop at
// the moment of the drop, so the handler may be set or replaced later.
void Form::acceptDrops() {
  if (!exists() || dropTarget_ != nullptr) return;
  dropTarget_ =
      DropTarget::registerFor(handle(), [this](const DroppedItem& item) { deliver(onDrop, item); });
}

void Form::stopAcceptingDrops() {
  if (dropTarget_ == nullptr) return;
  dropTarget_->revoke();
  dropTarget_->Release();
  // Lets the destructor call this again after WM_DESTROY has done so.
  dropTarget_ = nullptr;
}

void Form::growBy(int pixels) {
  RECT outer{};
  GetWindowRect(handle(), &outer);
  SetWindowPos(handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + pixels,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::show() {
  if (!exists()) return;
  if (!textFontFitted_) fitTextFont();
  ShowWindow(handle(), SW_SHOWNORMAL);
  UpdateWindow(handle());
}

void Form::hide() {
  if (exists()) ShowWindow(handle(), SW_HIDE);
}

namespace {
struct DisabledWindows {
  HWND except;
  std::vector<HWND> windows;
};

// Notes just the windows it disables itself. When one modal form opens another, the second call
// skips the already disabled main form, which therefore stays disabled after the second form
// closes.
BOOL CALLBACK disableOther(HWND window, LPARAM state) {
  auto& disabled = *reinterpret_cast<DisabledWindows*>(state);
  if (window != disabled.except && IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    disabled.windows.push_back(window);
  }
  return TRUE;
}
}  // namespace

// Blocks in a message loop of its own until closeRequested clears modalLoopRunning_ or the program
// quits. The flag also turns away a second call while the loop runs.
void Form::showModal() {
  if (!exists() || modalLoopRunning_) return;
  HWND previouslyActive = GetActiveWindow();
  DisabledWindows disabled{handle(), {}};
  EnumThreadWindows(GetCurrentThreadId(), &disableOther, reinterpret_cast<LPARAM>(&disabled));
  show();
  SetForegroundWindow(handle());
  modalLoopRunning_ = true;
  MSG message{};
  while (modalLoopRunning_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // Reading WM_QUIT takes it off the queue, so unless it is posted again, with its exit code,
    // the outer loop would go on waiting.
    if (got <= 0) {
      // The program is ending: leave the quit for the main loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    processMessage(message);
  }
  modalLoopRunning_ = false;
  // Enabled before this window hides: with its owner still disabled, the system could activate
  // another program's window. Some may have been destroyed during the loop, hence IsWindow.
  for (HWND window : disabled.windows) {
    if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  if (previouslyActive != nullptr && IsWindow(previouslyActive)) SetActiveWindow(previouslyActive);
  hide();
}

// The result tells whether Tab is used up: false without Tab navigation, true otherwise, even when
// no control can take the focus.
bool Form::moveFocus(bool backwards) {
  if (!tabNavigation_) return false;
  std::vector<Control*> focusable;
  for (Control* control : controls_) {
    if (control->exists() && control->takesFocus() && IsWindowVisible(control->handle()) &&
        IsWindowEnabled(control->handle())) {
      focusable.push_back(control);
    }
  }
  if (focusable.empty()) return true;
  HWND focus = GetFocus();
  // The focus may also be in a child window inside a control.
  auto current = std::find_if(focusable.begin(), focusable.end(), [focus](Control* control) {
    return focus == control->handle() || IsChild(control->handle(), focus);
  });
  const auto count = static_cast<std::ptrdiff_t>(focusable.size());
  std::ptrdiff_t next = backwards ? count - 1 : 0;
  if (current != focusable.end()) {
    const std::ptrdiff_t index = current - focusable.begin();
    // Adding count - 1 steps back without going negative: of 3 controls, index 0 backwards gives
    // (0 + 2) % 3 = 2, and index 2 forwards gives (2 + 1) % 3 = 0.
    next = (index + (backwards ? count - 1 : 1)) % count;
  }
  Control* target = focusable[static_cast<std::size_t>(next)];
  SetFocus(target->handle());
  target->focusedByTab();
  return true;
}

// The remembered handle may be stale, or reused for another window, so it must still be a
// descendant of this form. Otherwise the first enabled control that takes the focus gets it.
void Form::focusFirstOrRemembered() {
  if (rememberedFocus_ != nullptr && IsWindow(rememberedFocus_) &&
      IsChild(handle(), rememberedFocus_)) {
    SetFocus(rememberedFocus_);
    return;
  }
  for (Control* control : controls_) {
    if (control->exists() && control->takesFocus() && IsWindowEnabled(control->handle())) {
      SetFocus(control->handle());
      return;
    }
  }
}

void Form::adopt(Control& control) { controls_.push_back(&control); }

void Form::forget(Control& control) { std::erase(controls_, &control); }

// Ids count up and are not handed out again, so a WM_TIMER still queued for a removed timer finds
// no entry instead of a newer timer.
UINT_PTR Form::adopt(Timer& timer) {
  const UINT_PTR id = nextTimerId_++;
  timers_[id] = &timer;
  return id;
}

void Form::forget(Timer& timer) {
  std::erase_if(timers_, [&timer](const auto& entry) { return entry.second == &timer; });
}

Control* Form::controlOf(HWND window) const {
  auto found = std::find_if(controls_.begin(), controls_.end(),
                            [window](Control* control) { return control->handle() == window; });
  return found == controls_.end() ? nullptr : *found;
}

// No branch destroys the window, so the form can be shown again. For a modal form this just ends
// the loop, and showModal does the hiding.
void Form::closeRequested() {
  // With delivery off nobody answers the query, and no answer reads as 0: the close is accepted.
  bool accepted = true;
  if (onCloseQuery && eventDeliveryOn()) accepted = onCloseQuery();
  if (!accepted) return;
  if (modalLoopRunning_) {
    modalLoopRunning_ = false;
    return;
  }
  deliver(onClose);
  if (isMainForm()) {
    // Comes after onClose, which still has to be delivered.
    setEventDelivery(false);
    // A shortcut menu still open would take the quit message into its own loop and stay.
    EndMenu();
    PostQuitMessage(0);
  } else {
    hide();
  }
}

void Form::windowGone() {
  // The system is already destroying the window, so the handle is given up without another
  // DestroyWindow.
  window_.release();
  for (Control* control : controls_) control->windowGone();
  for (auto& [id, timer] : timers_) timer->windowGone();
}

LRESULT CALLBACK Form::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* form = static_cast<Form*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    // Taken here and not from CreateWindowExW's result, so handle() is valid for the messages sent
    // during creation.
    form->window_.reset(window);
  }
  Form* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE, when no form is known yet.
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    form->windowGone();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return form->handleMessage(message, wParam, lParam);
}

LRESULT Form::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (Control* control = controlOf(reinterpret_cast<HWND>(lParam))) {
        control->command(HIWORD(wParam));
        return 0;
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      if (Control* control = controlOf(reinterpret_cast<HWND>(lParam))) {
        if (auto brush = control->paintColors(reinterpret_cast<HDC>(wParam), message)) {
          return *brush;
        }
      }
      break;
    case WM_ERASEBKGND:
      if (background_) {
        RECT client{};
        GetClientRect(handle(), &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, backgroundBrush_.get());
        return 1;
      }
      break;
    case WM_TIMER:
      if (auto found = timers_.find(wParam); found != timers_.end()) {
        found->second->tick();
        return 0;
      }
      break;
    case WM_SIZE:
      for (Control* control : controls_) control->parentResized();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(handle(), focus)) rememberedFocus_ = focus;
      } else if (HIWORD(wParam) == 0) {  // not minimised
        focusFirstOrRemembered();
      }
      return 0;
    case WM_SETFOCUS:
      focusFirstOrRemembered();
      return 0;
    case WM_CLOSE:
      closeRequested();
      return 0;
    case WM_QUERYENDSESSION:
      deliver(onSessionEndQuery);
      return TRUE;
    case WM_ENDSESSION:
      // FALSE: the end was called off (another program refused it), and the program goes on.
      if (wParam != FALSE) deliver(onSessionEnd);
      return 0;
    case WM_DESTROY:
      // The system keeps a registered drop target until it is revoked, while the window exists.
      stopAcceptingDrops();
      break;
    case WM_DPICHANGED:
      // The window moved to a monitor with another DPI: the system suggests the place.
      applyDpi(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    default:
      if (auto found = registeredMessages_.find(message); found != registeredMessages_.end()) {
        // Also while events are off: the dialog that sends it may be ending.
        found->second(lParam);
        return 0;
      }
      break;
  }
  return DefWindowProcW(handle(), message, wParam, lParam);
}

void Form::onRegisteredMessage(const wchar_t* name, std::function<void()> handler) {
  const UINT message = RegisterWindowMessageW(name);
  if (message == 0) return;
  // Another program's message is an event like any other: not delivered while events are off.
  registeredMessages_[message] = [this, handler = std::move(handler)](LPARAM) { deliver(handler); };
}

}  // namespace grimlode::ui
