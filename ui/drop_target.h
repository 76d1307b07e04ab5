// Files and folders dropped on a window, as a file manager drags them (OLE drag and drop, which
// Windows Explorer uses and Wine maps drops from X11 file managers to).
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <ole2.h>

#include <functional>
#include <string>

namespace grimlode::ui {

// The first of the dropped items: its path and whether it is a folder.
struct DroppedItem {
  std::string path;
  bool isFolder = false;
};

// Registered for one window while it exists. It takes a drop only as a copy or a link: a source
// that offers nothing but a move would delete the items. (A disabled window gets no drops: the
// system looks for targets under the mouse as WindowFromPoint does, which skips it.)
class DropTarget final : public IDropTarget {
 public:
  using Handler = std::function<void(const DroppedItem& item)>;

  // Registers a new target for `window`; null when the system refuses (OLE not initialised).
  static DropTarget* registerFor(HWND window, Handler handler);
  // Unregisters it; the system drops its reference.
  void revoke();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) override;

 private:
  DropTarget(HWND window, Handler handler) : window_(window), handler_(std::move(handler)) {}
  ~DropTarget() = default;
  DWORD effectFor(DWORD allowed) const;

  LONG references_ = 1;
  HWND window_;
  Handler handler_;
  bool holdsItems_ = false;
};

}  // namespace grimlode::ui
