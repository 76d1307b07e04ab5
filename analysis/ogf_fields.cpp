/*
 * Reads one file through a shared stream, letting the type code decide where the strings lie and
 * how many are read.
 */
#include "analysis/ogf_fields.h"

namespace grimlode {

OgfFields readOgfFields(OgfStream& stream, const std::string& path) {
  OgfFields fields;
  stream.open(path);
  stream.seek(kTypeCodeOffset);
  fields.typeCode = stream.readInt32();
  fields.category = categoryOf(fields.typeCode);
  if (fields.category == OgfCategory::Model) {
    // Only codes 2 and 17 reach this branch, so a code other than 2 means 17 and offset 48.
    stream.seek(fields.typeCode.toInteger() == 2 ? kModelPairOffset : kModel17PairOffset);
    fields.strings.push_back(stream.readString().toText());
    fields.strings.push_back(stream.readString().toText());
  } else if (fields.category == OgfCategory::Container) {
    stream.seek(kEntryCountOffset);
    const std::int32_t count = stream.readByte().toInteger();
    stream.seek(kEntryStringsOffset);
    for (std::int32_t i = 1; i <= count; ++i)
      fields.strings.push_back(stream.readString().toText());
  }
  stream.close();
  return fields;
}

}  // namespace grimlode
