// The file call gate's hook library (see driver/file_call_gate.h). Loaded into the program by a
// WH_CALLWNDPROC hook; when armed, it points the program's imports of the file calls that list
// folders and open files at stand-ins that wait at the gate for a path that holds the marker,
// then make the real call.
#include <windows.h>

#include <cstring>
#include <cwctype>

#include "../driver/file_call_gate.h"

namespace {

namespace gate = grimlode::gui_test::gate;

bool holdsMarker(const wchar_t* path) {
  if (path == nullptr) return false;
  const std::size_t markerLength = std::wcslen(gate::kMarker);
  for (const wchar_t* at = path; *at != L'\0'; ++at) {
    std::size_t i = 0;
    while (i < markerLength && at[i] != L'\0' &&
           std::towlower(static_cast<wint_t>(at[i])) == static_cast<wint_t>(gate::kMarker[i]))
      ++i;
    if (i == markerLength) return true;
  }
  return false;
}

void setEvent(const std::wstring& name) {
  if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str())) {
    SetEvent(event);
    CloseHandle(event);
  }
}

// Waits, inside the program's file call, until the test opens the gate.
void passGate(const wchar_t* path) {
  if (!holdsMarker(path)) return;
  const DWORD self = GetCurrentProcessId();
  HANDLE open = OpenEventW(SYNCHRONIZE, FALSE, gate::openEvent(self).c_str());
  if (open == nullptr) return;
  setEvent(gate::waitingEvent(self));
  WaitForSingleObject(open, INFINITE);
  CloseHandle(open);
}

HANDLE WINAPI gatedCreateFileW(LPCWSTR path, DWORD access, DWORD share,
                               LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                               HANDLE templateFile) {
  passGate(path);
  return CreateFileW(path, access, share, security, disposition, flags, templateFile);
}

HANDLE WINAPI gatedFindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  passGate(pattern);
  return FindFirstFileW(pattern, data);
}

HANDLE WINAPI gatedFindFirstFileExW(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                    FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
  passGate(pattern);
  return FindFirstFileExW(pattern, level, data, search, filter, flags);
}

struct Stand {
  const char* name;
  ULONG_PTR standIn;
};

// Points the program's import address table entries of the named functions at the stand-ins.
void patchImports(const Stand* stands, std::size_t count) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (library->OriginalFirstThunk == 0) continue;  // no names to match
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), stands[i].name) != 0) continue;
        DWORD protection = 0;
        VirtualProtect(&addresses->u1.Function, sizeof(addresses->u1.Function), PAGE_READWRITE,
                       &protection);
        addresses->u1.Function = stands[i].standIn;
        VirtualProtect(&addresses->u1.Function, sizeof(addresses->u1.Function), protection,
                       &protection);
      }
    }
  }
}

// An address inside this library.
const int kInThisLibrary = 0;

void arm() {
  static bool armed = false;
  if (!armed) {
    // The program's imports lead here from now on: the library must never leave the program.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&kInThisLibrary), &self);
    const Stand stands[] = {
        {"CreateFileW", reinterpret_cast<ULONG_PTR>(&gatedCreateFileW)},
        {"FindFirstFileW", reinterpret_cast<ULONG_PTR>(&gatedFindFirstFileW)},
        {"FindFirstFileExW", reinterpret_cast<ULONG_PTR>(&gatedFindFirstFileExW)},
    };
    patchImports(stands, sizeof(stands) / sizeof(stands[0]));
    armed = true;
  }
  setEvent(gate::armedEvent(GetCurrentProcessId()));
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    fileCallGateHook(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT armMessage = RegisterWindowMessageW(gate::kArmMessage);
  if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == armMessage) arm();
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
