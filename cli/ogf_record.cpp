/*
 * Builds the --json record of one OGF file from its analysis fields, with the strings converted
 * from Windows-1251 to UTF-8.
 */
#include "cli/ogf_record.h"

#include "analysis/ogf_fields.h"
#include "core/cp1251.h"

namespace grimlode::cli {

OgfRecord readOgfRecord(OgfStream& stream, const std::string& path) {
  const OgfFields fields = readOgfFields(stream, path);
  OgfRecord record;
  // Without an integer type code the optional stays empty, which the JSON writer prints as null.
  if (fields.typeCode.isInteger()) record.typeCode = fields.typeCode.toInteger();
  record.category = fields.category;
  for (const std::string& read : fields.strings) record.strings.push_back(cp1251ToUtf8(read));
  return record;
}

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
