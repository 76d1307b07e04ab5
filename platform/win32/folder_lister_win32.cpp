#include <windows.h>

#include <memory>
#include <string>

#include "platform/file_services.h"
#include "platform/win32/system_path.h"
#include "platform/win32/utf16.h"
#include "platform/win32/win32_files.h"

namespace grimlode {
namespace {

struct FindCloser {
  void operator()(HANDLE find) const { ::FindClose(find); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

// Hands out the entry FindFirstFileW already returned, then the ones FindNextFileW returns.
class Win32FolderListing : public FolderListing {
 public:
  Win32FolderListing(FindHandle find, const WIN32_FIND_DATAW& first)
      : find_(std::move(find)), current_(first), haveCurrent_(find_ != nullptr) {}

  bool next(FolderEntry& entry) override {
    if (!haveCurrent_) return false;
    entry.name = toUtf8(current_.cFileName);
    entry.isFolder = (current_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // With a reparse point, dwReserved0 holds its tag.
    entry.isLink = (current_.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                   reparseTagIsFolderLink(current_.dwReserved0);
    haveCurrent_ = ::FindNextFileW(find_.get(), &current_) != FALSE;
    return true;
  }

 private:
  FindHandle find_;  // null for a folder with no entries at all
  WIN32_FIND_DATAW current_;
  bool haveCurrent_;
};

}  // namespace

std::unique_ptr<FolderListing> Win32FolderLister::open(const std::string& folder) {
  // Every attribute is accepted: "*.*" with FindFirstFileW lists hidden, system and folder
  // entries alike.
  const std::wstring pattern = systemPath(folder + "*.*");
  WIN32_FIND_DATAW first{};
  HANDLE find = ::FindFirstFileW(pattern.c_str(), &first);
  if (find == INVALID_HANDLE_VALUE) {
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return nullptr;
    return std::make_unique<Win32FolderListing>(FindHandle(nullptr), first);
  }
  return std::make_unique<Win32FolderListing>(FindHandle(find), first);
}

std::unique_ptr<FolderLister> makeSystemFolderLister() {
  return std::make_unique<Win32FolderLister>();
}

}  // namespace grimlode
