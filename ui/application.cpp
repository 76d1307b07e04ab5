#include "ui/application.h"

#include <ole2.h>

#include <algorithm>
#include <vector>

#include "ui/events.h"
#include "ui/form.h"

namespace grimlode::ui {
namespace {

struct Forms {
  Form* main = nullptr;
  std::vector<Form*> startList;  // creation order
  std::vector<HWND> modelessDialogs;
};

Forms& forms() {
  static Forms state;
  return state;
}

// The key (Esc, Enter) whose press did something; while it is held down, its repeats reach no
// window. Holding Esc to close the information window must not stop a scan in the main window
// that comes up under it, nor Enter that opened the window type line breaks into it.
WPARAM actingKeyHeld = 0;

// The form whose Esc also acts in the loops of boxes that are no form of the program, while an
// EscapeFromBoxes lives; nullptr when none.
Form* escapeFromBoxes = nullptr;

// A key-down that the keyboard's auto-repeat sent: the key was down already.
bool isRepeat(const MSG& message) { return (message.lParam & (LPARAM{1} << 30)) != 0; }

bool dropRepeatOfActingKey(const MSG& message) {
  if (actingKeyHeld == 0 || message.wParam != actingKeyHeld) return false;
  if (message.message == WM_KEYUP) {
    actingKeyHeld = 0;
    return false;
  }
  if (message.message != WM_KEYDOWN) return false;
  if (!isRepeat(message)) {
    actingKeyHeld = 0;  // a new press: its release was not seen (it went to another program)
    return false;
  }
  return true;
}

// Tab and Shift+Tab in a form with navigation move the focus instead of reaching the control.
bool handleNavigation(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  if ((GetKeyState(VK_CONTROL) & 0x8000) != 0 || (GetKeyState(VK_MENU) & 0x8000) != 0) {
    return false;
  }
  Form* form = Form::fromHandle(GetAncestor(message.hwnd, GA_ROOT));
  if (form == nullptr) return false;
  return form->moveFocus((GetKeyState(VK_SHIFT) & 0x8000) != 0);
}

// Esc in a form that handles it goes to the form, not to the control with the focus; the form
// acts on the first press only, not on the keyboard's auto-repeat.
bool handleEscape(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE) return false;
  Form* form = Form::fromHandle(GetAncestor(message.hwnd, GA_ROOT));
  if (form == nullptr) {
    // A box has the focus (a message box takes it when it opens): the box closes as Esc closes
    // it, and the form that asked for it acts as well.
    if (escapeFromBoxes != nullptr && !isRepeat(message)) {
      keyPressActed(VK_ESCAPE);
      escapeFromBoxes->escapePressed();
    }
    return false;
  }
  if (!form->onEscapeKey) return false;
  if (!isRepeat(message)) {
    keyPressActed(VK_ESCAPE);
    form->escapePressed();
  }
  return true;
}

bool isModelessDialog(HWND window) {
  return std::find(forms().modelessDialogs.begin(), forms().modelessDialogs.end(), window) !=
         forms().modelessDialogs.end();
}

// The form whose keys a window's messages get: its own, or the owner of its modeless dialog.
Form* keyForm(HWND window) {
  const HWND root = GetAncestor(window, GA_ROOT);
  if (Form* form = Form::fromHandle(root)) return form;
  return isModelessDialog(root) ? Form::fromHandle(GetWindow(root, GW_OWNER)) : nullptr;
}

bool keyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// A key the form acts on, wherever its focus is, reaches no control.
bool handleShortcut(const MSG& message) {
  if (message.message != WM_KEYDOWN || keyDown(VK_MENU)) return false;
  Form* form = keyForm(message.hwnd);
  if (form == nullptr || !form->onShortcutKey) return false;
  return form->shortcutPressed(
      {message.wParam, keyDown(VK_CONTROL), keyDown(VK_SHIFT), isRepeat(message)});
}

bool handleKeys(const MSG& message) {
  return dropRepeatOfActingKey(message) || handleNavigation(message) || handleEscape(message) ||
         handleShortcut(message);
}

// Tab, Enter and Esc in a modeless dialog move its focus and press its buttons.
bool handleModelessDialog(MSG& message) {
  // A copy: a dialog that ends while it handles the message leaves the list.
  const std::vector<HWND> dialogs = forms().modelessDialogs;
  for (HWND dialog : dialogs) {
    if ((message.hwnd == dialog || IsChild(dialog, message.hwnd)) &&
        IsDialogMessageW(dialog, &message))
      return true;
  }
  return false;
}

// The loops of message boxes and other dialogs hand each message to this filter before they
// handle it: the program's keys work there as in its own loops (Esc stops a scan while its
// notice box is open, which leaves the main window enabled).
LRESULT CALLBACK dialogLoopFilter(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX && handleKeys(*reinterpret_cast<const MSG*>(lParam))) return TRUE;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK collectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

}  // namespace

namespace detail {
void registerForm(Form& form) {
  if (forms().main == nullptr) forms().main = &form;
  forms().startList.push_back(&form);
}

void unregisterForm(Form& form) {
  std::erase(forms().startList, &form);
  if (forms().main == &form) forms().main = nullptr;
}

void registerModelessDialog(HWND dialog) {
  if (!isModelessDialog(dialog)) forms().modelessDialogs.push_back(dialog);
}

void unregisterModelessDialog(HWND dialog) { std::erase(forms().modelessDialogs, dialog); }
}  // namespace detail

Form* mainForm() { return forms().main; }

void runStartList() {
  // A copy: a start event may create further forms.
  const std::vector<Form*> startList = forms().startList;
  for (Form* form : startList) {
    if (!form->exists())
      form->create({CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT}, "");
    deliver(form->onStart);
  }
}

bool messagesWaiting() {
  // The low word: what the queue holds now, also what came before the last GetMessage (which
  // clears the high word, the news since then, but not the messages it left waiting).
  const DWORD status = GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER);
  return (LOWORD(status) | HIWORD(status)) != 0;
}

void keyPressActed(WPARAM key) { actingKeyHeld = key; }

EscapeFromBoxes::EscapeFromBoxes(Form& form) : previous_(escapeFromBoxes) {
  escapeFromBoxes = &form;
}

EscapeFromBoxes::~EscapeFromBoxes() { escapeFromBoxes = previous_; }

void processMessage(MSG& message) {
  if (handleKeys(message) || handleModelessDialog(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void runMessageLoop() {
  HHOOK filter = SetWindowsHookExW(WH_MSGFILTER, &dialogLoopFilter, nullptr, GetCurrentThreadId());
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) processMessage(message);
  if (filter != nullptr) UnhookWindowsHookEx(filter);
}

void destroyAllWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), &collectWindow, reinterpret_cast<LPARAM>(&windows));
  // Destroying an owner also destroys what it owns, so some may be gone already.
  for (HWND window : windows) {
    if (IsWindow(window)) DestroyWindow(window);
  }
}

// OLE rather than plain COM: drag and drop needs it; it is COM's single-threaded apartment too.
ComApartment::ComApartment() : initialised_(SUCCEEDED(OleInitialize(nullptr))) {}

ComApartment::~ComApartment() {
  if (initialised_) OleUninitialize();
}

}  // namespace grimlode::ui
