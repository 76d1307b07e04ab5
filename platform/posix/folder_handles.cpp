#include "platform/posix/folder_handles.h"

#include <fcntl.h>

#include <atomic>
#include <string_view>

#include "platform/posix/descriptor.h"

namespace grimlode {
namespace {

std::atomic<std::uint64_t> ownersMade{0};

// The calling thread's folder, and whose handle it is; closed by the thread that opened it.
struct ThreadsFolder {
  std::uint64_t owner = 0;
  std::string folder;
  bool handleTried = false;  // the handle has been opened, or could not be
  Descriptor handle;
};

}  // namespace

FolderHandles::FolderHandles() : owner_(++ownersMade) {}

int FolderHandles::open(const std::string& path, int flags) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return ::open(path.c_str(), flags);
  const std::string_view folder(path.data(), slash + 1);
  thread_local ThreadsFolder last;
  if (last.owner != owner_ || last.folder != folder) {
    // The first file of a folder is opened by its whole path, which looks the folder up as
    // opening its handle would: in a tree of many folders and few files most folders have one
    // file, and a handle for it would cost an open and a close more.
    last.folder.assign(folder);
    last.owner = owner_;
    last.handle = Descriptor(-1);
    last.handleTried = false;
    return ::open(path.c_str(), flags);
  }
  if (!last.handleTried) {
    // O_PATH: only a place to look names up in, which needs no read permission on the folder.
    last.handle = Descriptor(::open(last.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    last.handleTried = true;
  }
  // A folder that cannot be opened: the open by the whole path says why the file cannot be.
  if (last.handle.get() < 0) return ::open(path.c_str(), flags);
  return ::openat(last.handle.get(), path.c_str() + slash + 1, flags);
}

}  // namespace grimlode
