// A periodic timer of a form; its ticks come from whichever message loop is running.
#pragma once

#include <windows.h>

#include <functional>

namespace grimlode::ui {

class Form;

class Timer {
 public:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  void start(Form& form, UINT intervalMilliseconds);
  void stop();
  bool running() const { return form_ != nullptr && id_ != 0; }

  std::function<void()> onTick;

 private:
  friend class Form;
  void tick();
  void windowGone() { id_ = 0; }
  void formGone();

  Form* form_ = nullptr;
  UINT_PTR id_ = 0;
};

}  // namespace grimlode::ui
