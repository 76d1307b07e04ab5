// File services on POSIX systems: open/pread/fstat and opendir/readdir.
#pragma once

#include <memory>
#include <string>

#include "core/file_access.h"
#include "core/folder_scan.h"

namespace grimlode {

class PosixFileOpener : public FileOpener {
 public:
  OpenedFile open(const std::string& path) override;
};

class PosixFolderLister : public FolderLister {
 public:
  std::unique_ptr<FolderListing> open(const std::string& folder) override;
  char separator() const override { return '/'; }
};

}  // namespace grimlode
