// Opens files relative to a handle of their folder that each thread opens for itself, from the
// folder's second file on, one set per owner; why, and why a handle never serves a later scan:
// docs/design.md, "What a file costs".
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
