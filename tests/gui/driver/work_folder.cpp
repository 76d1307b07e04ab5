/*
 * Creates a uniquely named directory under the temporary path when a WorkFolder is built and
 * deletes the whole tree when it is destroyed. In between, file names are joined to that path for
 * writing, reading and marking. Cleanup collects its errors in an error code, so a failed deletion
 * does not throw out of the destructor.
 */
#include "work_folder.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>

#include "polling.h"

namespace grimlode::gui_test {
namespace {

std::filesystem::path uniqueTemporaryFolder() {
  static std::atomic<unsigned> counter{0};
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id separates test programs running side by side; the counter separates folders
    // made by one process within the same clock tick.
    const std::wstring name = L"grimlode-gui-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
    std::filesystem::path folder = std::filesystem::path(temp) / name;
    // CreateDirectoryW fails when the name exists, so success means the folder is new and empty. A
    // failure moves on to the next counter value, up to 100 times.
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
  }
  throw DriverError("cannot create a temporary folder");
}

void clearReadOnly(const std::filesystem::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(file.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
}

}  // namespace

WorkFolder::WorkFolder() : path_(uniqueTemporaryFolder()) {}

WorkFolder::~WorkFolder() {
  std::error_code error;
  // Windows can refuse to delete read-only files, so the flag is cleared through the whole tree
  // before remove_all runs.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    clearReadOnly(it->path());
  }
  std::filesystem::remove_all(path_, error);
}

void WorkFolder::writeFile(std::wstring_view name, std::string_view bytes) const {
  // Binary mode keeps line ends as given, and an existing file is replaced.
  std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw DriverError("cannot write a file in the work folder");
}

std::optional<std::string> WorkFolder::readFile(std::wstring_view name) const {
  const auto file = path_ / name;
  // With an error code, a path that cannot be queried gives false instead of an exception.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WorkFolder::makeFolder(std::wstring_view name) const {
  std::filesystem::create_directories(path_ / name);
}

void WorkFolder::makeReadOnly(std::wstring_view name) const {
  const auto file = path_ / name;
  // The present attributes are read first so that only the read-only bit is added. A missing file
  // fails here.
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !SetFileAttributesW(file.c_str(), attributes | FILE_ATTRIBUTE_READONLY)) {
    throw DriverError("cannot make a file read-only");
  }
}

}  // namespace grimlode::gui_test
