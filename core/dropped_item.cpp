#include "core/dropped_item.h"

namespace grimlode {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isDriveRoot(std::string_view path) {
  return path.size() == 3 && path[1] == ':' && isSeparator(path[2]);
}

}  // namespace

std::string folderOfDroppedItem(std::string_view path, bool isFolder) {
  if (isFolder) {
    // "C:\Models\" names the folder "C:\Models", as the folder browser gives it.
    while (path.size() > 1 && isSeparator(path.back()) && !isDriveRoot(path)) path.remove_suffix(1);
    return std::string(path);
  }
  const std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string_view::npos) return std::string(path);
  std::string folder(path.substr(0, separator));
  // "C:" names the drive's current folder, not its root.
  if (folder.size() == 2 && folder[1] == ':') folder += path[separator];
  return folder;
}

}  // namespace grimlode
