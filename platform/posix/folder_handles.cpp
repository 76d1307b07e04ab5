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
    last.folder.assign(folder);
    // O_PATH: only a place to look names up in, which needs no read permission on the folder.
    last.handle = Descriptor(::open(last.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    last.owner = owner_;
  }
  // A folder that cannot be opened: the open by the whole path says why the file cannot be.
  if (last.handle.get() < 0) return ::open(path.c_str(), flags);
  return ::openat(last.handle.get(), path.c_str() + slash + 1, flags);
}

}  // namespace grimlode
