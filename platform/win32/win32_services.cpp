#include "platform/win32/win32_services.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/win32/utf16.h"

namespace grimlode {
namespace {
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using KernelHandle = std::unique_ptr<void, HandleCloser>;
}  // namespace

void MessageBoxNotices::fileNameNotFound(const std::string& /*path*/) {
  MessageBoxW(nullptr, toUtf16(kFileNotFoundText).c_str(), toUtf16(kFileStreamErrorCaption).c_str(),
              MB_OK);
}

void Win32ProcessLauncher::start(const std::string& commandLine, int showCode) {
  std::wstring wide = toUtf16(commandLine);
  std::vector<wchar_t> buffer(wide.begin(), wide.end());  // CreateProcessW may write to it
  buffer.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCode);
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    // The editor runs on its own; only our handles to it are released.
    const KernelHandle thread(process.hThread);
    const KernelHandle processHandle(process.hProcess);
  }
}

}  // namespace grimlode
