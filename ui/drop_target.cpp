/*
 * Receives OLE drags over a window and passes the first dropped file or folder to a handler. After
 * registerFor, the system calls DragEnter, then DragOver repeatedly, and ends with DragLeave or
 * Drop. DragOver gets no data object, so DragEnter stores in holdsItems_ whether the drag carries
 * files, and effectFor answers from that. The object's life is governed by its reference count.
 */
#include "ui/drop_target.h"

#include <shellapi.h>

#include "platform/win32/system_path.h"
#include "platform/win32/utf16.h"

namespace grimlode::ui {
namespace {

FORMATETC droppedFilesFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool holdsDroppedFiles(IDataObject* data) {
  FORMATETC format = droppedFilesFormat();
  return data != nullptr && data->QueryGetData(&format) == S_OK;
}

// The first item of the drop, or nothing when the data holds none.
bool firstDroppedItem(IDataObject* data, DroppedItem& item) {
  FORMATETC format = droppedFilesFormat();
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return false;
  const auto drop = static_cast<HDROP>(medium.hGlobal);
  bool found = false;
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    // The first call gives the length without the terminator, so one is added for it; the second
    // gives the count copied, which trims it again.
    std::wstring path(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
    path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    item.path = toUtf8(path);
    // If the attributes can't be read, the item counts as no folder but is still delivered.
    const DWORD attributes = GetFileAttributesW(systemPath(item.path).c_str());
    item.isFolder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    found = !path.empty();
  }
  // This frees the drop's memory, so the path has to be copied out before.
  ReleaseStgMedium(&medium);
  return found;
}

}  // namespace

// The count starts at 1 for the creator, and registration adds the system's own reference. On
// failure Release takes it from 1 to 0 and deletes the target. On success the returned pointer
// still carries the creator's reference, so revoke alone does not delete the object.
DropTarget* DropTarget::registerFor(HWND window, Handler handler) {
  auto* target = new DropTarget(window, std::move(handler));
  if (FAILED(RegisterDragDrop(window, target))) {
    target->Release();
    return nullptr;
  }
  return target;
}

void DropTarget::revoke() { RevokeDragDrop(window_); }

HRESULT DropTarget::QueryInterface(REFIID id, void** object) {
  if (object == nullptr) return E_POINTER;
  if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DropTarget::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG DropTarget::Release() {
  // The count is kept in a local because the members are gone after the delete.
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

// Copy is preferred to link: an offer of copy and move gives copy, link and move gives link, and
// move alone gives none.
DWORD DropTarget::effectFor(DWORD allowed) const {
  if (!holdsItems_) return DROPEFFECT_NONE;
  if ((allowed & DROPEFFECT_COPY) != 0) return DROPEFFECT_COPY;
  if ((allowed & DROPEFFECT_LINK) != 0) return DROPEFFECT_LINK;
  return DROPEFFECT_NONE;
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD /*keys*/, POINTL /*point*/, DWORD* effect) {
  holdsItems_ = holdsDroppedFiles(data);
  *effect = effectFor(*effect);
  return S_OK;
}

HRESULT DropTarget::DragOver(DWORD /*keys*/, POINTL /*point*/, DWORD* effect) {
  *effect = effectFor(*effect);
  return S_OK;
}

HRESULT DropTarget::DragLeave() {
  holdsItems_ = false;
  return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD /*keys*/, POINTL /*point*/, DWORD* effect) {
  holdsItems_ = holdsDroppedFiles(data);
  *effect = effectFor(*effect);
  // Cleared only after effectFor has read it, so that the next drag starts afresh.
  holdsItems_ = false;
  DroppedItem item;
  if (*effect == DROPEFFECT_NONE || !firstDroppedItem(data, item)) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  // The source waits until Drop returns, so a slow handler holds up the program the items came
  // from.
  if (handler_) handler_(item);
  return S_OK;
}

}  // namespace grimlode::ui
