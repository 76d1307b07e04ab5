// Memory in another process, for messages whose parameter points at data there.
#pragma once

#include <windows.h>

#include "polling.h"

namespace grimlode::gui_test {

// Released when the owner goes.
class RemoteMemory {
 public:
  RemoteMemory(HANDLE process, size_t size)
      : process_(process),
        address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    if (address_ == nullptr) throw DriverError("cannot allocate memory in the program");
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;
  ~RemoteMemory() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }

  void write(const void* data, size_t size) {
    SIZE_T written = 0;
    if (!WriteProcessMemory(process_, address_, data, size, &written) || written != size) {
      throw DriverError("cannot write into the program's memory");
    }
  }
  void* address() const { return address_; }

 private:
  HANDLE process_;
  void* address_;
};

}  // namespace grimlode::gui_test
