/*
 * Runs a whole OLE drag and drop on the calling thread with no mouse button pressed. dropItems
 * places the cursor and hands DoDragDrop two COM objects: DroppedFiles, which supplies the paths
 * as a CF_HDROP block on request, and DraggingHand, which decides when the drop happens. ComObject
 * starts each at one reference, which belongs to its creator and which Releaser gives back.
 * DoDragDrop needs OLE on its thread, so an OleSession has to be alive around the call.
 */
#include "drag_source.h"

#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <memory>

#include "polling.h"
#include "window_reader.h"

namespace grimlode::gui_test {
namespace {

// The reference counting every COM object of the drag shares.
template <typename Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, __uuidof(Interface))) {
      *object = static_cast<Interface*>(this);
      // The caller receives its own reference and must release it; a refused interface leaves a
      // null pointer and no reference.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone once the object deletes itself.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  // Protected, so outside code cannot delete an object that others may still hold; Release does it
  // at zero.
  virtual ~ComObject() = default;

 private:
  LONG references_ = 1;
};

FORMATETC droppedFilesFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// The paths as the system hands dropped files over: DROPFILES, then each path and its zero,
// then one more zero.
HGLOBAL dropFilesBlock(const std::vector<std::wstring>& paths) {
  // Starts at one for the zero that ends the list: the paths "a" and "bc" need 1 + 2 + 3 = 6
  // characters.
  size_t characters = 1;
  for (const std::wstring& path : paths) characters += path.size() + 1;
  // GHND fills the block with zeros, which supplies the final zero of the list and the header
  // fields not set below.
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
  if (block == nullptr) return nullptr;
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  // The offset in bytes from the start of the block to the first path, which follows the header
  // directly.
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(header + 1);
  for (const std::wstring& path : paths) {
    std::memcpy(text, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    text += path.size() + 1;
  }
  GlobalUnlock(block);
  return block;
}

class DroppedFiles final : public ComObject<IDataObject> {
 public:
  explicit DroppedFiles(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    // Each request gets a fresh block. With pUnkForRelease null, the receiver frees it through
    // ReleaseStgMedium, so this object keeps no hold on it.
    medium->hGlobal = dropFilesBlock(paths_);
    medium->pUnkForRelease = nullptr;
    return medium->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    if (format == nullptr) return E_INVALIDARG;
    // tymed is a set of bits: a target that accepts several media still matches as long as global
    // memory is among them.
    const bool files = format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) != 0 &&
                       format->dwAspect == DVASPECT_CONTENT;
    return files ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out != nullptr) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // The enumerator offers the same single format that QueryGetData accepts, so a target that
    // lists formats first finds the files too.
    FORMATETC format = droppedFilesFormat();
    return SHCreateStdEnumFmtEtc(1, &format, formats);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  std::vector<std::wstring> paths_;
};

// The user moves over the target a few times, then lets go of the button.
class DraggingHand final : public ComObject<IDropSource> {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD) override {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    // Counts the queries of DoDragDrop, not real mouse moves: the first three continue the drag
    // and the fourth drops. The count is not reset, so each drag needs a new hand.
    return ++moves_ > kMovesBeforeDrop ? DRAGDROP_S_DROP : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  static constexpr int kMovesBeforeDrop = 3;
  int moves_ = 0;
};

template <typename Object>
struct Releaser {
  void operator()(Object* object) const { object->Release(); }
};

}  // namespace

OleSession::OleSession() {
  if (FAILED(OleInitialize(nullptr))) throw DriverError("cannot initialise OLE for a drag");
}

// Runs only after a constructor that succeeded, so each OleInitialize is matched by one
// OleUninitialize.
OleSession::~OleSession() { OleUninitialize(); }

DWORD dropItems(POINT point, const std::vector<std::wstring>& paths, DWORD allowed) {
  if (!SetCursorPos(point.x, point.y)) throw DriverError("cannot move the mouse");
  const std::unique_ptr<DroppedFiles, Releaser<DroppedFiles>> data(new DroppedFiles(paths));
  const std::unique_ptr<DraggingHand, Releaser<DraggingHand>> hand(new DraggingHand);
  DWORD effect = DROPEFFECT_NONE;
  // Blocks until the hand drops or cancels; the target's drag and drop handlers are called during
  // this time.
  const HRESULT result = DoDragDrop(data.get(), hand.get(), allowed, &effect);
  if (result != DRAGDROP_S_DROP && result != DRAGDROP_S_CANCEL) {
    throw DriverError("the drag failed (" + std::to_string(result) + ")");
  }
  // A cancelled drag reports no effect, whatever the last target left in the variable.
  return result == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

POINT centreOf(HWND window) {
  const RECT place = outerRect(window);
  return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

}  // namespace grimlode::gui_test
