#include "cli/ogf_record.h"

#include "core/cp1251.h"

namespace grimlode::cli {

OgfRecord readOgfRecord(OgfStream& stream, const std::string& path) {
  OgfRecord record;
  stream.open(path);
  stream.seek(kTypeCodeOffset);
  const Value typeCode = stream.readInt32();
  if (typeCode.isInteger()) record.typeCode = typeCode.toInteger();
  record.category = categoryOf(typeCode);
  const auto addString = [&] {
    record.strings.push_back(cp1251ToUtf8(stream.readString().toText()));
  };
  if (record.category == OgfCategory::Model) {
    stream.seek(typeCode.toInteger() == 2 ? kModelPairOffset : kModel17PairOffset);
    addString();
    addString();
  } else if (record.category == OgfCategory::Container) {
    stream.seek(kEntryCountOffset);
    const std::int32_t count = stream.readByte().toInteger();
    stream.seek(kEntryStringsOffset);
    for (std::int32_t i = 0; i < count; ++i) addString();
  }
  stream.close();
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
