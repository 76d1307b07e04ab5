/*
 * Maps a raw type code to a category and a category to its display text.
 */
#include "analysis/ogf_type.h"

namespace grimlode {

// The statistics block uses the result as an index into its four counters, so the order of the
// enumerators must match theirs.
OgfCategory categoryOf(const Value& typeCode) {
  if (!typeCode.isInteger()) return OgfCategory::Undefined;  // no file was open
  switch (typeCode.toInteger()) {
    case 2:
    case 17:
      return OgfCategory::Model;
    case 5:
      return OgfCategory::Container;
    case 6:
      return OgfCategory::Lighting;
    default:
      return OgfCategory::Undefined;
  }
}

std::string_view typeNameOf(OgfCategory category) {
  switch (category) {
    case OgfCategory::Model:
      return "МОДЕЛЬ";
    case OgfCategory::Container:
      return " КОНТЕЙНЕР ";
    case OgfCategory::Lighting:
      return "ОСВЕЩЕНИЕ";
    case OgfCategory::Undefined:
      break;
  }
  return "нет данных о типе";
}

}  // namespace grimlode
