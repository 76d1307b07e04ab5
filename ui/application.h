// The program-wide part of the window layer: the start-up list of the forms, the message loop
// and the keyboard navigation that every loop of the program applies.
#pragma once

#include <windows.h>

namespace grimlode::ui {

class Form;

// The first form constructed; nullptr before.
Form* mainForm();
// Runs the start-up list once, in creation order: each form's window is made to exist and its
// start event fires.
void runStartList();
// Runs until the main form's close has been accepted.
void runMessageLoop();
// Destroys every window of the program that still exists.
void destroyAllWindows();
// Whether input, painting or a timer waits in this thread's queue: long work done in steps lets
// them go first.
bool messagesWaiting();
// Handles one message as every loop of the program does (Tab moves, Esc, a form's shortcut keys,
// a modeless dialog's keys, then dispatch). The
// message loops of dialogs and message boxes apply the same keys while runMessageLoop runs.
void processMessage(MSG& message);
// The press of `key` did something (Esc, Enter): its auto-repeat reaches no window of the
// program until the key is released.
void keyPressActed(WPARAM key);

// While it lives, Esc pressed in a box that is no form of the program (a message box, which
// takes the focus when it opens) reaches `form`'s Esc handler too; the box gets the key as well,
// and closes as Esc closes it. Nests: the inner one acts until it ends.
class EscapeFromBoxes {
 public:
  explicit EscapeFromBoxes(Form& form);
  EscapeFromBoxes(const EscapeFromBoxes&) = delete;
  EscapeFromBoxes& operator=(const EscapeFromBoxes&) = delete;
  ~EscapeFromBoxes();

 private:
  Form* previous_;
};

// COM for the folder browser and OLE for drag and drop, for the life of the object.
class ComApartment {
 public:
  ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment();

 private:
  bool initialised_ = false;
};

namespace detail {
void registerForm(Form& form);
void unregisterForm(Form& form);
// A modeless dialog of the system (the Find dialog): its messages go through IsDialogMessage,
// and the keys of its owner form work in it (see Form::onShortcutKey).
void registerModelessDialog(HWND dialog);
void unregisterModelessDialog(HWND dialog);
}  // namespace detail

}  // namespace grimlode::ui
