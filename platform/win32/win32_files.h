// File services on Windows: GetFileAttributesW/CreateFileW/ReadFile and
// FindFirstFileW/FindNextFileW. Paths are UTF-8 outside, in the long form and UTF-16 towards the
// system.
#pragma once

#include <memory>
#include <string>

#include "core/file_access.h"
#include "core/folder_scan.h"

namespace grimlode {

class Win32FileOpener : public FileOpener {
 public:
  OpenedFile open(const std::string& path) override;
};

class Win32FolderLister : public FolderLister {
 public:
  std::unique_ptr<FolderListing> open(const std::string& folder) override;
  char separator() const override { return '\\'; }
};

}  // namespace grimlode
