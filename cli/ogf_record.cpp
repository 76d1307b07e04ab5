/*
 * Gives each category its fixed word; a value outside the listed cases also comes out as
 * "undefined".
 */
#include "cli/ogf_record.h"

namespace grimlode::cli {

std::string_view categoryKey(OgfCategory category) {
  switch (category) {
    case OgfCategory::Model:
      return "model";
    case OgfCategory::Container:
      return "container";
    case OgfCategory::Lighting:
      return "lighting";
    case OgfCategory::Undefined:
      break;
  }
  return "undefined";
}

}  // namespace grimlode::cli
