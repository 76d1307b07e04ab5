// The search folder named by the first command-line parameter: a folder dropped on the
// program's icon, sent to it from Explorer's "Send to" menu, or given in a shortcut.
#pragma once

#include <optional>
#include <string>

namespace grimlode {

// The folder `parameter` names, or the folder that holds the file it names, as a full path in
// the form the folder browser and a drop give (a relative path is taken from the current
// folder). Nothing when the parameter is empty or names nothing that exists.
std::optional<std::string> folderNamedBy(const std::string& parameter);

}  // namespace grimlode
