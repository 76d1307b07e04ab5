/*
 * A start first ends the previous run and its registration with the form, so one Timer can be
 * restarted or moved to another form.
 */
#include "ui/timer.h"

#include "ui/events.h"
#include "ui/form.h"

namespace grimlode::ui {

Timer::~Timer() {
  stop();
  if (form_ != nullptr) form_->forget(*this);
}

void Timer::start(Form& form, UINT intervalMilliseconds) {
  stop();
  if (form_ != nullptr) form_->forget(*this);
  form_ = &form;
  const UINT_PTR id = form.adopt(*this);
  // If SetTimer fails, id_ stays 0 and running() is false.
  if (SetTimer(form.handle(), id, intervalMilliseconds, nullptr) != 0) id_ = id;
}

void Timer::stop() {
  if (form_ != nullptr && id_ != 0 && form_->exists()) KillTimer(form_->handle(), id_);
  id_ = 0;
}

void Timer::tick() { deliver(onTick); }

void Timer::formGone() {
  id_ = 0;
  form_ = nullptr;
}

}  // namespace grimlode::ui
