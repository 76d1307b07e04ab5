// The file services of the system the program runs on, chosen when it is built: POSIX calls on
// Linux, the Win32 W functions on Windows.
#pragma once

#include <memory>

#include "core/file_access.h"
#include "core/folder_scan.h"
#include "core/pool_growth.h"

namespace grimlode {

std::unique_ptr<FileOpener> makeSystemFileOpener();
std::unique_ptr<FolderLister> makeSystemFolderLister();
// Counts the calling thread's waits, so that the read-ahead pools grow only on a slow device;
// null where the system keeps no such count.
ThreadWaitCounter systemThreadWaitCounter();

}  // namespace grimlode
