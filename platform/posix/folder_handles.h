// Opens files relative to a handle of their folder. A scan opens the files of one folder one
// after another, and an open by the whole path makes the system look up every folder of the
// path again: that cost a sixth of the system time of a warm scan. Each thread keeps the handle
// of the folder it last opened a file in, opened by itself and without a lock: a reading thread
// has a table of open files of its own (platform/thread_files.h), where another thread's handle
// means nothing. The handles belong to one owner (the opener of a scan) and are made anew for
// another, so a handle never serves a later scan, which may find another folder at the same
// path.
#pragma once

#include <cstdint>
#include <string>

namespace grimlode {

class FolderHandles {
 public:
  FolderHandles();

  // ::open(path, flags), relative to a handle of the folder of path when it has one.
  int open(const std::string& path, int flags);

 private:
  const std::uint64_t owner_;  // tells this owner's handles from another's
};

}  // namespace grimlode
