// File services on POSIX systems: open/pread/fstat and opendir/readdir.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "core/file_access.h"
#include "core/folder_scan.h"

namespace grimlode {

class FolderHandles;

class PosixFileOpener : public FileOpener {
 public:
  PosixFileOpener();
  // Defined in the source file, where FolderHandles is complete: unique_ptr cannot delete a type
  // that is only declared.
  ~PosixFileOpener() override;
  OpenedFile open(const std::string& path) override;
  HeadRead readHead(const std::string& path, std::span<std::uint8_t> head) override;

 private:
  // Shared by open and readHead, and closed with the opener unless a thread still holds one.
  std::unique_ptr<FolderHandles> folders_;
};

class PosixFolderLister : public FolderLister {
 public:
  std::unique_ptr<FolderListing> open(const std::string& folder) override;
  char separator() const override { return '/'; }
};

}  // namespace grimlode
