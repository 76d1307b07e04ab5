#include "platform/posix/folder_handles.h"

#include <fcntl.h>

#include <atomic>

namespace grimlode {
namespace {

std::atomic<std::uint64_t> ownersMade{0};

// The calling thread's folder, and whose handle it is.
struct ThreadsFolder {
  std::uint64_t owner = 0;
  std::string folder;
  std::shared_ptr<const Descriptor> handle;
};

}  // namespace

FolderHandles::FolderHandles() : owner_(++ownersMade) {}

int FolderHandles::open(const std::string& path, int flags) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return ::open(path.c_str(), flags);
  const std::string_view folder(path.data(), slash + 1);
  thread_local ThreadsFolder last;
  if (last.owner != owner_ || last.folder != folder) {
    last.handle = handleOf(folder);
    last.owner = owner_;
    last.folder.assign(folder);
  }
  // A folder that cannot be opened: the open by the whole path says why the file cannot be.
  if (!last.handle) return ::open(path.c_str(), flags);
  return ::openat(last.handle->get(), path.c_str() + slash + 1, flags);
}

std::shared_ptr<const Descriptor> FolderHandles::handleOf(std::string_view folder) {
  // The threads enter a folder at about the same time. A thread that finds the lock taken does
  // not wait for it, which costs a sleep and a wake-up: it opens the folder itself.
  {
    const std::unique_lock lock(mutex_, std::try_to_lock);
    if (lock) {
      if (auto held = find(folder)) return held;
    }
  }
  // O_PATH: only a place to look names up in, which needs no read permission on the folder.
  const std::string text(folder);
  const int fd = ::open(text.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto made = std::make_shared<const Descriptor>(fd);
  const std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock) return made;
  // Another thread may have opened it meanwhile: its handle is kept, this one closed.
  if (auto held = find(folder)) return held;
  Held& replaced = held_[nextReplaced_];
  nextReplaced_ = (nextReplaced_ + 1) % held_.size();
  replaced.folder = text;
  replaced.handle = std::move(made);
  return replaced.handle;
}

std::shared_ptr<const Descriptor> FolderHandles::find(std::string_view folder) const {
  for (const Held& held : held_)
    if (held.handle && held.folder == folder) return held.handle;
  return nullptr;
}

}  // namespace grimlode
