// The file services of the system the program runs on, chosen when it is built: POSIX calls on
// Linux, the Win32 W functions on Windows.
#pragma once

#include <memory>

#include "core/file_access.h"
#include "core/folder_scan.h"

namespace grimlode {

std::unique_ptr<FileOpener> makeSystemFileOpener();
std::unique_ptr<FolderLister> makeSystemFolderLister();

}  // namespace grimlode
