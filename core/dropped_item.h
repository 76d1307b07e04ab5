// The search folder a dropped item stands for: a dropped folder itself, or the folder that holds
// a dropped file (Windows paths, as the system hands dropped items over).
#pragma once

#include <string>
#include <string_view>

namespace grimlode {

// A file's path up to its last separator; a folder's path without separators at its end. A
// drive root keeps its separator ("C:\"), as the folder browser gives it. A file's path
// without a folder part is returned as it is.
std::string folderOfDroppedItem(std::string_view path, bool isFolder);

}  // namespace grimlode
