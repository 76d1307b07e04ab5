// The file opener grimlode-cli reads with: it opens a file, reads its head and closes it in three
// system calls (open/pread/close, or CreateFileW/ReadFile/CloseHandle), and asks for more only
// when it must. The outcomes are the system opener's: a folder or a missing path is not found,
// a file that exists but cannot be opened (for a shared read on Windows) is unreadable.
#pragma once

#include <memory>

#include "core/file_access.h"

namespace grimlode::cli {

std::unique_ptr<FileOpener> makeLeanFileOpener();

}  // namespace grimlode::cli
