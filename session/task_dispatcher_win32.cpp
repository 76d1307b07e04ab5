/*
 * Posted functions collect in tasks_, whose wake callback posts kRunTasks to a message-only
 * window, and windowProc then runs or drops what is pending. The window finds its object through
 * GWLP_USERDATA, which is set once the window exists and cleared before it goes. Outside that span
 * windowProc leaves every message to DefWindowProcW.
 */
#include "session/task_dispatcher_win32.h"

#include "ui/events.h"

namespace grimlode::ui {
namespace {

constexpr wchar_t kDispatcherClass[] = L"GrimlodeTasks";
constexpr UINT kRunTasks = WM_APP + 1;

}  // namespace

TaskDispatcher::TaskDispatcher()
    : tasks_([this] { return PostMessageW(target_, kRunTasks, 0, 0) != FALSE; }) {
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TaskDispatcher::windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kDispatcherClass;
    return RegisterClassExW(&windowClass);
  }();
  (void)registered;
  target_ = CreateWindowExW(0, kDispatcherClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  window_.reset(target_);
  if (target_ != nullptr)
    SetWindowLongPtrW(target_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TaskDispatcher::~TaskDispatcher() {
  // Cleared before window_ is destroyed, so that the messages of the window's destruction no
  // longer reach this object.
  if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
  tasks_.discardPending();
}

bool TaskDispatcher::post(std::function<void()> task) { return tasks_.post(std::move(task)); }

LRESULT CALLBACK TaskDispatcher::windowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* self = reinterpret_cast<TaskDispatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && message == kRunTasks) {
    if (eventDeliveryOn()) {
      self->tasks_.runPending();
    } else {
      self->tasks_.discardPending();
    }
    return 0;
  }
  if (self != nullptr && message == WM_NCDESTROY) {
    // The window is already going, so window_ gives up its handle here and does not destroy it a
    // second time.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_.release();
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace grimlode::ui
