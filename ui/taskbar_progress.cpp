#include "ui/taskbar_progress.h"

#include <shobjidl.h>

#include "ui/form.h"

namespace grimlode::ui {

TaskbarProgress::~TaskbarProgress() { release(); }

void TaskbarProgress::attach(Form& form) {
  form_ = &form;
  // Explorer sends it to every top-level window when it has made the window's button, also
  // after a restart of Explorer, when the list made before serves a button that has gone.
  form.onRegisteredMessage(L"TaskbarButtonCreated", [this] { buttonCreated(); });
}

void TaskbarProgress::release() {
  if (list_ != nullptr) list_->Release();
  list_ = nullptr;
}

void TaskbarProgress::buttonCreated() {
  release();
  unavailable_ = false;
  shown_ = false;
  if (!showing_) return;
  if (total_ == 0) {
    showUnknownAmount();
  } else {
    showPart(done_, total_);
  }
}

ITaskbarList3* TaskbarProgress::list() {
  if (list_ != nullptr || unavailable_) return list_;
  // Leaves before the lookup counts as tried, so a call made too early does not rule out later
  // ones.
  if (form_ == nullptr || !form_->exists()) return nullptr;
  ITaskbarList3* list = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_ITaskbarList3, reinterpret_cast<void**>(&list))) &&
      list != nullptr) {
    if (SUCCEEDED(list->HrInit())) {
      list_ = list;
    } else {
      // The object is unusable without HrInit, and list_ never takes this reference, so it is
      // released here.
      list->Release();
    }
  }
  // Asked once per button: a system without it does not get it later.
  unavailable_ = list_ == nullptr;
  return list_;
}

void TaskbarProgress::showUnknownAmount() {
  showing_ = true;
  total_ = 0;
  if (ITaskbarList3* taskbar = list()) {
    taskbar->SetProgressState(form_->handle(), TBPF_INDETERMINATE);
    shown_ = true;
  }
}

void TaskbarProgress::showPart(std::size_t done, std::size_t total) {
  if (total == 0) return;
  showing_ = true;
  done_ = done;
  total_ = total;
  if (ITaskbarList3* taskbar = list()) {
    taskbar->SetProgressState(form_->handle(), TBPF_NORMAL);
    taskbar->SetProgressValue(form_->handle(), done, total);
    shown_ = true;
  }
}

void TaskbarProgress::clear() {
  showing_ = false;
  if (!shown_ || list_ == nullptr || form_ == nullptr || !form_->exists()) return;
  list_->SetProgressState(form_->handle(), TBPF_NOPROGRESS);
  shown_ = false;
}

}  // namespace grimlode::ui
