#include "core/dropped_item.h"

namespace grimlode {

std::string folderOfDroppedItem(std::string_view path, bool isFolder) {
  if (isFolder) return std::string(path);
  const std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string_view::npos) return std::string(path);
  std::string folder(path.substr(0, separator));
  // "C:" names the drive's current folder, not its root.
  if (folder.size() == 2 && folder[1] == ':') folder += path[separator];
  return folder;
}

}  // namespace grimlode
