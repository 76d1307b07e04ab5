// A top-level window that owns its controls' routing: commands, colours, timers and Tab moves.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"
#include "ui/drop_target.h"
#include "ui/font.h"
#include "ui/handles.h"

namespace grimlode::ui {

class Timer;

// A key pressed in a form, as its shortcut handler sees it.
struct KeyPress {
  WPARAM key = 0;
  bool control = false;
  bool shift = false;
  bool repeat = false;  // the keyboard's auto-repeat, the key held down
};

class Form {
 public:
  // The first form of the program is the application's main form: its accepted close ends the
  // message loop. Every form adds itself to the start-up list (see application.h).
  Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  ~Form();

  // Creates the hidden window; `outer` is the screen place and outer size, frame included, at
  // 96 DPI: the window gets it scaled to its DPI.
  void create(Rect outer, std::string_view caption, DWORD style = WS_OVERLAPPEDWINDOW);
  HWND handle() const { return window_.get(); }
  bool exists() const { return static_cast<bool>(window_); }
  bool isMainForm() const;
  // The DPI the window is laid out for.
  int dpi() const { return dpi_; }

  void setCaption(std::string_view caption);
  std::string caption() const;
  // Loads the icon resource in the two sizes the caption and the taskbar use.
  void setIcon(const wchar_t* resourceName);
  // The font of the window's texts, also of every control without a font of its own. Before
  // the window first shows, it is chosen again so that the controls' texts fit (see
  // chooseTextFont).
  void setFont(const FontSpec& settings);
  HFONT font() const { return font_.get(); }
  void setBackground(COLORREF color);
  // Grows or shrinks the outer height, keeping the position.
  void growBy(int pixels);

  void show();
  void hide();
  // Disables every other window of the program, shows this one and runs a message loop until
  // it is closed; then enables the others again, activates the one that was active and hides.
  void showModal();

  // Tab and Shift+Tab move the focus over the controls that take it, in the order their windows
  // were created, wrapping around at both ends.
  void enableTabNavigation() { tabNavigation_ = true; }
  bool moveFocus(bool backwards);

  // Closes the window as its close box does.
  void close();
  // Esc pressed in the window, whichever control has the focus; when set, Esc reaches no control.
  std::function<void()> onEscapeKey;
  // Handles Esc for the window: false when it has no handler.
  bool escapePressed();

  // Keys the form acts on wherever its focus is, also in a modeless dialog it owns (the Find
  // dialog): true when it acted, and the key then reaches no control. Alt combinations never
  // come here.
  std::function<bool(const KeyPress& key)> onShortcutKey;
  bool shortcutPressed(const KeyPress& key);

  // A message registered with the system (RegisterWindowMessage), sent to the window by a
  // system dialog it owns.
  void onRegisteredMessage(UINT message, std::function<void(LPARAM lParam)> handler);

  // Takes files and folders dropped on the window from now on; onDrop gets the first item.
  void acceptDrops();
  std::function<void(const DroppedItem& item)> onDrop;

  // Fired once when the program starts running.
  std::function<void()> onStart;
  // Asked when the user closes the window; false refuses the close.
  std::function<bool()> onCloseQuery;
  // Fired after an accepted close.
  std::function<void()> onClose;
  // Windows asks whether the session may end (logoff, shutdown); the answer is always yes.
  std::function<void()> onSessionEndQuery;
  // The session ends: the process may be ended at any moment once this returns, without a close.
  std::function<void()> onSessionEnd;

  // A message registered with the system by name (RegisterWindowMessageW), which another
  // program sends: `handler` runs when it arrives, and it is answered with 0.
  void onRegisteredMessage(const wchar_t* name, std::function<void()> handler);

  static Form* fromHandle(HWND window);

 private:
  friend class Control;
  friend class Timer;
  void adopt(Control& control);
  void forget(Control& control);
  UINT_PTR adopt(Timer& timer);
  void forget(Timer& timer);

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Lays the window and its controls out for `dpi` in the outer place `outer` (pixels).
  void applyDpi(int dpi, const RECT& outer);
  // Chooses the text font at the current DPI for the controls' texts and applies it.
  void fitTextFont();
  bool controlTextsFit(HDC dc) const;
  void closeRequested();
  void focusFirstOrRemembered();
  void windowGone();
  void stopAcceptingDrops();
  Control* controlOf(HWND window) const;

  WindowHandle window_;
  int dpi_ = kLayoutDpi;
  std::optional<FontSpec> fontSpec_;
  FontHandle font_;
  bool textFontFitted_ = false;
  IconHandle bigIcon_;
  IconHandle smallIcon_;
  std::optional<COLORREF> background_;
  BrushHandle backgroundBrush_;
  std::vector<Control*> controls_;  // in the order their windows were created
  std::map<UINT_PTR, Timer*> timers_;
  std::map<UINT, std::function<void(LPARAM)>> registeredMessages_;
  UINT_PTR nextTimerId_ = 1;
  HWND rememberedFocus_ = nullptr;
  bool tabNavigation_ = false;
  DropTarget* dropTarget_ = nullptr;  // one reference of ours while registered
  bool modalLoopRunning_ = false;
};

}  // namespace grimlode::ui
