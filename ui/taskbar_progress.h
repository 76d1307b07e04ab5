// The progress of long work on the program's taskbar button; where the system offers none,
// nothing shows and nothing fails.
#pragma once

#include <windows.h>

#include <cstddef>

struct ITaskbarList3;

namespace grimlode::ui {

class Form;

class TaskbarProgress {
 public:
  TaskbarProgress() = default;
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;
  ~TaskbarProgress();

  // The button of this form shows the progress (the window thread, inside a COM apartment).
  void attach(Form& form);
  // Work of an amount not yet known.
  void showUnknownAmount();
  // `done` of `total`.
  void showPart(std::size_t done, std::size_t total);
  // The button shows no progress.
  void clear();

 private:
  // The system's taskbar list, made at the first use; null when there is none.
  ITaskbarList3* list();
  // The taskbar has made the form's button (again, after Explorer restarted): the list made
  // for the old one is let go, and what showed is shown on the new one.
  void buttonCreated();
  void release();

  Form* form_ = nullptr;
  ITaskbarList3* list_ = nullptr;
  bool unavailable_ = false;
  bool shown_ = false;
  // What shows: nothing; an unknown amount (total 0); or done of total.
  bool showing_ = false;
  std::size_t done_ = 0;
  std::size_t total_ = 0;
};

}  // namespace grimlode::ui
