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
  // Whether path names a file (not a folder) now: its attributes alone, which under Wine the
  // program reads itself, without the round trips to the wineserver of an open.
  bool namesAFile(const std::string& path) const;
};

class Win32FolderLister : public FolderLister {
 public:
  std::unique_ptr<FolderListing> open(const std::string& folder) override;
  char separator() const override { return '\\'; }
};

}  // namespace grimlode
