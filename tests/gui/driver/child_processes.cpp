/*
 * Finds the processes that a given process started, and ends chosen ones when a
 * ChildProcessesEnder is destroyed. A system snapshot gives ids, parents and exe names; each
 * command line is then read from the child's own memory. A child that cannot be read stays in the
 * list with an empty command line. The ender takes its list at destruction, so children started
 * after its construction count too.
 */
#include "child_processes.h"

#include <tlhelp32.h>
#include <winternl.h>

#include "unique_handle.h"

namespace grimlode::gui_test {
namespace {

// A partial read counts as a failure, so the caller uses the value only when it is whole.
template <typename Value>
bool readRemote(HANDLE process, const void* address, Value& value) {
  SIZE_T read = 0;
  return ReadProcessMemory(process, address, &value, sizeof(value), &read) && read == sizeof(value);
}

// From the process's own parameters block, which keeps the command line it was given.
std::wstring commandLineOf(DWORD processId) {
  const UniqueHandle process(
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!process) return {};
  PROCESS_BASIC_INFORMATION basic{};
  ULONG length = 0;
  if (NtQueryInformationProcess(process.get(), ProcessBasicInformation, &basic, sizeof(basic),
                                &length) != 0)
    return {};
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  if (!readRemote(process.get(), basic.PebBaseAddress, peb) ||
      !readRemote(process.get(), peb.ProcessParameters, parameters))
    return {};
  // Length counts bytes without a closing zero: 20 bytes make a line of 10 characters.
  std::wstring line(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
  SIZE_T read = 0;
  if (!ReadProcessMemory(process.get(), parameters.CommandLine.Buffer, line.data(),
                         parameters.CommandLine.Length, &read))
    return {};
  line.resize(read / sizeof(wchar_t));
  return line;
}

}  // namespace

std::vector<ChildProcess> childProcessesOf(DWORD parentId) {
  std::vector<ChildProcess> children;
  HANDLE listing = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // This call fails with INVALID_HANDLE_VALUE, not null, so the check comes before the handle gets
  // an owner.
  if (listing == INVALID_HANDLE_VALUE) return children;
  const UniqueHandle snapshot(listing);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ParentProcessID == parentId && entry.th32ProcessID != parentId) {
      children.push_back(
          {entry.th32ProcessID, entry.szExeFile, commandLineOf(entry.th32ProcessID)});
    }
  }
  return children;
}

ChildProcessesEnder::~ChildProcessesEnder() {
  for (const ChildProcess& child : childProcessesOf(parentId_)) {
    // An unreadable command line is empty and holds no non-empty part, so such a child is left
    // running.
    if (child.commandLine.find(commandLinePart_) == std::wstring::npos) continue;
    const UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, child.id));
    if (!process) continue;
    TerminateProcess(process.get(), 0);
    // Termination only begins in the call above; the wait, which needs SYNCHRONIZE, gives it up to
    // five seconds to finish.
    WaitForSingleObject(process.get(), 5000);
  }
}

}  // namespace grimlode::gui_test
