// The file opener grimlode-cli reads with: the system one, except on POSIX, where a leaner one
// opens, reads the head of the file and closes in three system calls, with the same outcomes
// (a folder or a missing path is not found; a file that exists but cannot be opened is
// unreadable).
#pragma once

#include <memory>

#include "core/file_access.h"

namespace grimlode::cli {

std::unique_ptr<FileOpener> makeLeanFileOpener();

}  // namespace grimlode::cli
