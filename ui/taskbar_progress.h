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
  void attach(Form& form) { form_ = &form; }
  // Work of an amount not yet known.
  void showUnknownAmount();
  // `done` of `total`.
  void showPart(std::size_t done, std::size_t total);
  // The button shows no progress.
  void clear();

 private:
  // The system's taskbar list, made at the first use; null when there is none.
  ITaskbarList3* list();

  Form* form_ = nullptr;
  ITaskbarList3* list_ = nullptr;
  bool unavailable_ = false;
  bool shown_ = false;
};

}  // namespace grimlode::ui
