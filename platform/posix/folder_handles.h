// Opens files relative to a handle of their folder. A scan opens the files of one folder one
// after another, and an open by the whole path makes the system look up every folder of the
// path again: that cost a sixth of the system time of a warm scan. Each thread keeps the handle
// of the folder it last opened a file in, without a lock; the handles of the last few folders
// are shared by all threads, so that each folder is opened once however many threads read its
// files. The handles belong to one owner (the opener of a scan) and are made anew for another,
// so a handle never serves a later scan, which may find another folder at the same path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/posix/descriptor.h"

namespace grimlode {

class FolderHandles {
 public:
  FolderHandles();

  // ::open(path, flags), relative to a handle of the folder of path when it has one.
  int open(const std::string& path, int flags);

 private:
  // The shared handle of folder (with its trailing separator), made when none is held; null
  // when the folder cannot be opened.
  std::shared_ptr<const Descriptor> handleOf(std::string_view folder);
  // The held handle of folder, if any; under the lock.
  std::shared_ptr<const Descriptor> find(std::string_view folder) const;

  const std::uint64_t owner_;  // tells this owner's handles from another's
  std::mutex mutex_;
  struct Held {
    std::string folder;
    std::shared_ptr<const Descriptor> handle;
  };
  std::array<Held, 16> held_;  // the folders opened last, the oldest replaced first
  std::size_t nextReplaced_ = 0;
};

}  // namespace grimlode
