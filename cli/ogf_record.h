// How --json names the category of a file.
#pragma once

#include <string_view>

#include "analysis/ogf_type.h"

namespace grimlode::cli {

std::string_view categoryKey(OgfCategory category);  // "model", "container", ...

}  // namespace grimlode::cli
